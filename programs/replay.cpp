// replay.cpp - recordings as text (replay.h).
#include "programs/replay.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "files/outfile.h"
#include "files/sha256.h"
#include "platform/platform.h"

static const char Magic[] = "splash-recording 1";

std::string FormatRecording(const GameRecord& r) {
    std::string text = std::string(Magic) + "\n";
    text += "# seed, SHA-256 of the data files, frames played, then the key events\n";
    text += "seed " + std::to_string(r.seed) + "\n";
    for (int i = 0; i < DataFileCount; i++) text += std::string("data ") + DataFileNames[i] + " " + r.data[i] + "\n";
    if (r.frames) text += "frames " + std::to_string(r.frames) + "\n";
    for (const KeyEvent& e : r.keys) text += FormatKeyEvent(e) + "\n";
    return text;
}

bool WriteRecording(FILE* file, const std::string& path, const GameRecord& r, std::string& error) {
    const std::string text = FormatRecording(r);
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        error = WriteFailure(path, errno);
        std::fclose(file);
        return false;
    }
    return FinishOutput(file, path, error);
}

static bool ParseUint32(std::string_view text, uint32_t& value) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    uint64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    value = uint32_t(v);
    return v <= UINT32_MAX;
}

static bool IsHash(std::string_view text) {
    if (text == "missing") return true;
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool ParseRecording(std::string_view text, GameRecord& r, std::string& error) {
    r = GameRecord{};
    bool magic = false, seed = false;
    bool data[DataFileCount] = {};
    uint32_t lastFrame = 0;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        number++;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t b = line.find_first_not_of(" \t");
        if (b == std::string_view::npos || line[b] == '#') continue;
        line = line.substr(b, line.find_last_not_of(" \t") - b + 1);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (!magic) {
            if (line != Magic) {
                error = where + "not a Splash recording (want '" + Magic + "' first)";
                return false;
            }
            magic = true;
            continue;
        }
        const size_t space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        const std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
        if (word == "seed") {
            if (!ParseUint32(rest, r.seed)) {
                error = where + "bad seed '" + std::string(rest) + "'";
                return false;
            }
            seed = true;
        } else if (word == "data") {
            const size_t gap = rest.find(' ');
            const std::string_view name = rest.substr(0, gap);
            const std::string_view hash = gap == std::string_view::npos ? "" : rest.substr(gap + 1);
            int i = 0;
            while (i < DataFileCount && name != DataFileNames[i]) i++;
            if (i == DataFileCount || !IsHash(hash)) {
                error = where + "bad data line (want 'data FILE SHA256' for " + DataFileNames[0] + ", " +
                        DataFileNames[1] + " or " + DataFileNames[2] + ")";
                return false;
            }
            r.data[i] = std::string(hash);
            data[i] = true;
        } else if (word == "frames") {
            if (!ParseUint32(rest, r.frames) || r.frames == 0) {
                error = where + "bad frame count '" + std::string(rest) + "'";
                return false;
            }
        } else {
            KeyEvents events;
            std::string keyError;
            if (!ParseKeyScript(line, events, keyError)) {
                error = where + keyError;
                return false;
            }
            for (const KeyEvent& e : events) {
                if (e.frame < lastFrame) {
                    error = where + "key events out of frame order";
                    return false;
                }
                lastFrame = e.frame;
                r.keys.push_back(e);
            }
        }
    }
    if (!magic) {
        error = "not a Splash recording (it is empty)";
        return false;
    }
    if (!seed) {
        error = "the recording has no seed line";
        return false;
    }
    for (int i = 0; i < DataFileCount; i++)
        if (!data[i]) {
            error = std::string("the recording has no hash of ") + DataFileNames[i];
            return false;
        }
    return true;
}

DataHashes DataFileHashes() {
    DataHashes hashes;
    for (int i = 0; i < DataFileCount; i++) {
        hashes[i] = "missing";
        DosFile file{-1};
        if (FileOpen(DataFileNames[i], file) != DosOk) continue;
        Sha256 h;
        Sha256Start(h);
        uint8_t buffer[65536];
        ssize_t n;
        while ((n = read(file.fd, buffer, sizeof buffer)) > 0) Sha256Add(h, buffer, size_t(n));
        if (n == 0) hashes[i] = Sha256Hex(h);
        FileClose(file);
    }
    return hashes;
}

bool SameDataFiles(const DataHashes& recorded, const DataHashes& here, std::string& error) {
    std::string differ;
    for (int i = 0; i < DataFileCount; i++)
        if (recorded[i] != here[i]) differ += std::string(differ.empty() ? "" : ", ") + DataFileNames[i];
    if (differ.empty()) return true;
    error = "the recording was made with other data files (" + differ + " differ)";
    return false;
}
