// replay.cpp - recordings as text (replay.h).
#include "programs/replay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "files/hostfile.h"
#include "files/outfile.h"
#include "files/quote.h"
#include "files/sha256.h"
#include "platform/platform.h"

// Writes a GameRecord as text, reads such text back under strict checks, and compares the data
// files here with the recorded ones by SHA-256. ParseRecording and ReadRecordingFile differ only
// in where the lines come from: both end in ReadRecordingLines, which feeds RecordingLine one line
// at a time and then lets RecordingCheckEnd judge the whole. The RecordingCheck carries what has
// been seen from line to line, while the values go straight into the caller's GameRecord, which is
// therefore partly filled after a failure. DataFileHashes supplies the hashes that
// UnhashedDataFiles and SameDataFiles judge.
static const char Magic[] = "splash-recording 1";
static const char Closing[] = "end";

// The # line is for human readers; RecordingLine skips it. The data lines follow the order of
// DataFileNames, though the reader takes them in any order.
std::string FormatRecordingHeader(const GameRecord& r) {
    std::string text = std::string(Magic) + "\n";
    text += "# seed, SHA-256 of the data files, the key events as played, frames played, then the closing line\n";
    text += "seed " + std::to_string(r.seed) + "\n";
    for (int i = 0; i < DataFileCount; i++) text += std::string("data ") + DataFileNames[i] + " " + r.data[i] + "\n";
    return text;
}

// The events come before the frames line, so on reading back they are first held only to
// RecordingMaxFrames, and to the real count once the frames line arrives.
std::string FormatRecording(const GameRecord& r) {
    std::string text = FormatRecordingHeader(r);
    for (const KeyEvent& e : r.keys) text += FormatKeyEvent(e) + "\n";
    text += "frames " + std::to_string(r.frames) + "\n";
    text += std::string(Closing) + "\n";
    return text;
}

static bool ParseUint32(std::string_view text, uint32_t& value) {
    // Ten digits are enough for 4294967295, and even 9999999999 fits the 64-bit v, so the
    // conversion cannot overflow and the range test at the end is exact. For 4294967296 value
    // becomes 0 and the result is false, so callers must not use value after a failure.
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    uint64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    value = uint32_t(v);
    return v <= UINT32_MAX;
}

// Capital hex digits are refused, because SameDataFiles compares the hashes as plain text and
// would take another spelling for another file.
static bool IsHash(std::string_view text) {
    if (text == "missing") return true;
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The check keeps a pointer to r, so r must outlive it. Every flag is reset here, page too, so a
// caller that wants page has to set it after this call.
void RecordingCheckStart(RecordingCheck& c, GameRecord& r, bool force) {
    r = GameRecord{};
    c = RecordingCheck{};
    c.record = &r;
    c.force = force;
}

// An event past the frame count; the page has no --force.
static std::string PastTheEnd(const KeyEvent& e, uint32_t frames, bool page) {
    return "the event " + FormatKeyEvent(e) + " lies past the recording's " + std::to_string(frames) + " frames" +
           (page ? "" : "; --force plays it without the events past its end");
}

bool RecordingLine(RecordingCheck& c, std::string_view line, long number, std::string& error) {
    GameRecord& r = *c.record;
    const size_t b = line.find_first_not_of(" \t");
    // Blank lines and # lines pass in every state, even before the format line and after the
    // closing one.
    if (b == std::string_view::npos || line[b] == '#') return true;
    line = line.substr(b, line.find_last_not_of(" \t") - b + 1);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (!c.magic) {
        if (line != Magic) {
            error = where + "not a Splash recording (want '" + Magic + "' first)";
            return false;
        }
        c.magic = true;
        return true;
    }
    if (c.end) {
        error = where + Quoted(line) + " after the closing line '" + Closing + "'";
        return false;
    }
    const size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    // Only one space is cut off: "seed  5" with two spaces leaves " 5", which ParseUint32 refuses.
    // A bare "seed" leaves an empty rest and is refused too.
    const std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
    if (line == Closing) {
        c.end = true;
    } else if (word == "seed") {
        if (c.seed) {
            error = where + "a second seed line";
            return false;
        }
        if (!ParseUint32(rest, r.seed)) {
            error = where + "bad seed " + Quoted(rest);
            return false;
        }
        c.seed = true;
    } else if (word == "data") {
        const size_t gap = rest.find(' ');
        const std::string_view name = rest.substr(0, gap);
        const std::string_view hash = gap == std::string_view::npos ? "" : rest.substr(gap + 1);
        // For an unknown name i stops at DataFileCount, so the test below has to come before i is
        // used as an index into c.data and r.data.
        int i = 0;
        while (i < DataFileCount && name != DataFileNames[i]) i++;
        if (i == DataFileCount || !IsHash(hash)) {
            error = where + "bad data line (want 'data FILE SHA256' for " + DataFileNames[0] + ", " + DataFileNames[1] +
                    " or " + DataFileNames[2] + ")";
            return false;
        }
        if (c.data[i]) {
            error = where + "a second data line for " + DataFileNames[i];
            return false;
        }
        r.data[i] = std::string(hash);
        c.data[i] = true;
    } else if (word == "played") {
        uint32_t played = 0;
        if (!ParseUint32(rest, played) || played == 0 || played > RecordingMaxFrames ||
            (c.frames && played > r.frames)) {
            error = where + "bad count of frames played " + Quoted(rest);
            return false;
        }
        // Played lines may repeat and need not rise; the largest counts. After 70 and 140 it is
        // 140, and a frames line below that is refused, with force as well.
        c.played = std::max(c.played, played);
    } else if (word == "frames") {
        if (c.frames) {
            error = where + "a second frames line";
            return false;
        }
        if (!ParseUint32(rest, r.frames) || r.frames == 0 || r.frames > RecordingMaxFrames) {
            error = where + "bad frame count " + Quoted(rest) + " (want 1 to " + std::to_string(RecordingMaxFrames) +
                    ", a day of play)";
            return false;
        }
        if (c.played > r.frames) {
            error = where + "fewer frames than the " + std::to_string(c.played) + " played before";
            return false;
        }
        // A lastFrame above r.frames is above 0, which means an event was stored, so keys.back()
        // exists. With force the events stay for now, and RecordingCheckEnd removes those past the
        // count.
        if (c.lastFrame > r.frames && !c.force) {
            error = where + PastTheEnd(r.keys.back(), r.frames, c.page);
            return false;
        }
        c.frames = true;
    } else {
        // Whatever is no known word is taken as key events, so a misspelt word is reported as a
        // bad event.
        KeyEvents events;
        std::string keyError;
        if (!ParseKeyEvents(line, events, keyError)) {
            error = where + keyError;
            return false;
        }
        for (const KeyEvent& e : events) {
            // Events of the same frame are allowed and keep their order; only a step back is
            // refused.
            if (e.frame < c.lastFrame) {
                error = where + "the event " + FormatKeyEvent(e) + " comes after an event of frame " +
                        std::to_string(c.lastFrame) + ": key events are in frame order";
                return false;
            }
            if (e.frame > RecordingMaxFrames || (c.frames && e.frame > r.frames)) {
                if (!c.force) {
                    error = where + PastTheEnd(e, c.frames ? r.frames : RecordingMaxFrames, c.page);
                    return false;
                }
                c.pastEnd = true;
                // Skips the update of lastFrame, so an event that is left out cannot lengthen a
                // cut-off recording, whose frame count may be taken from lastFrame.
                continue;
            }
            c.lastFrame = e.frame;
            r.keys.push_back(e);
        }
        c.lastEventLine = number;
    }
    return true;
}

bool RecordingCheckEnd(RecordingCheck& c, std::string& error) {
    GameRecord& r = *c.record;
    if (!c.magic) {
        error = "not a Splash recording (it is empty)";
        return false;
    }
    if (!c.seed) {
        error = "the recording has no seed line";
        return false;
    }
    for (int i = 0; i < DataFileCount; i++)
        if (!c.data[i]) {
            error = std::string("the recording has no hash of ") + DataFileNames[i];
            return false;
        }
    if (!c.end && !c.force) {
        error = std::string("the recording ends without its closing line '") + Closing + "': it was cut off" +
                (c.page ? "" : "; --force plays what there is");
        return false;
    }
    // Only a recording without both its frames line and its closing line gets a derived count.
    // With "played 70" and a last event in frame 85 it is 85. One that has its closing line but no
    // frames line fails below even with force.
    if (!c.frames && c.force && !c.end) {
        // Cut off: what was played as far as its last whole line tells.
        r.frames = std::max(c.played, c.lastFrame);
        if (r.frames == 0) {
            error = "the recording was cut off before its first frame: there is nothing to play";
            return false;
        }
        c.frames = true;
    }
    if (!c.frames) {
        error = "the recording has no frames line (the number of frames to play)";
        return false;
    }
    // Events written before the frames line, past its count.
    while (!r.keys.empty() && r.keys.back().frame > r.frames) r.keys.pop_back();
    // True only with force, since without it a missing closing line has already returned false
    // above.
    r.cut = !c.end;
    return true;
}

// The recording's lines from in, which is closed; messages start with prefix.
static bool ReadRecordingLines(LineReader& in, GameRecord& r, std::string& error, bool force, bool page,
                               const std::string& prefix) {
    RecordingCheck c;
    RecordingCheckStart(c, r, force);
    c.page = page;
    std::string line;
    bool ok = true;
    while (ok && NextLine(in, line, error)) {
        // A last line without its line end was cut, whatever it looks like.
        if (in.unended && force) break;
        ok = RecordingLine(c, line, in.number, error);
        if (!ok) error = prefix + error;
    }
    CloseLines(in);
    // NextLine returns false at the end of the lines and on a reading error alike; a text in error
    // tells the two apart.
    if (!ok || !error.empty()) return false;
    if (!RecordingCheckEnd(c, error)) {
        error = prefix + error;
        return false;
    }
    return true;
}

bool ParseRecording(std::string_view text, GameRecord& r, std::string& error, bool force, bool page) {
    // The file reader's own lines and limits: the same bytes, the same answer.
    LineReader in;
    StartLinesInMemory(in, text.data(), text.size(), "the recording", RecordingLimits);
    return ReadRecordingLines(in, r, error, force, page, "");
}

bool ReadRecordingFile(const std::string& path, GameRecord& r, std::string& error, bool force) {
    LineReader in;
    if (!OpenLines(in, path, RecordingLimits, error)) return false;
    return ReadRecordingLines(in, r, error, force, false, ShownName(path) + ": ");
}

// The hash of one data file, or why there is none: missing is true only
// when it is not there.
static bool HashDataFile(const char* name, std::string& hash, std::string& why, bool& missing) {
    DosFile file{-1};
    missing = false;
    const uint16_t rc = FileOpen(name, file);
    if (rc == DosFileNotFound || rc == DosPathNotFound) {
        why = "no such file";
        missing = true;
        return false;
    }
    if (rc != DosOk) {
        why = "cannot open it";
        return false;
    }
    // The type and size first: a device or FIFO would never end, or end
    // another way for the game.
    struct stat info;
    // Asks the open descriptor, not the name, so the file that is checked is the one that is read.
    bool ok = fstat(file.fd, &info) == 0;
    if (!ok) {
        why = ErrnoText(errno);
    } else if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
        ok = false;
    } else if (uint64_t(info.st_size) > DataFileMaxSize) {
        why = std::to_string(info.st_size) + " bytes, more than a data file may hold to be hashed (" +
              std::to_string(DataFileMaxSize >> 20) + " MiB)";
        ok = false;
    }
    if (ok) {
        // In pieces: the memory is the buffer's, whatever the size.
        Sha256 h;
        Sha256Start(h);
        uint8_t buffer[65536];
        ssize_t n;
        uint64_t total = 0;
        // The size was checked at one moment only, and the file may grow since. The total stops
        // the loop soon after it passes DataFileMaxSize, so a file that keeps growing cannot hold
        // it forever.
        while ((n = read(file.fd, buffer, sizeof buffer)) > 0 && total <= DataFileMaxSize) {
            Sha256Add(h, buffer, size_t(n));
            total += uint64_t(n);
        }
        // Only a read of 0 bytes within the limit is a true end of file. A negative n is a read
        // error, and a total over the limit means growth.
        ok = n == 0 && total <= DataFileMaxSize;
        if (ok)
            hash = Sha256Hex(h);
        else
            why = n < 0 ? "cannot read it: " + ErrnoText(errno) : "it grew while it was read";
    }
    FileClose(file);
    return ok;
}

DataHashes DataFileHashes(DataHashes* why) {
    DataHashes hashes;
    for (int i = 0; i < DataFileCount; i++) {
        std::string reason;
        bool missing = false;
        // Overwrites the slot on failure, so each holds a hash, "missing" or "". The functions
        // below tell the cases apart by these values.
        if (!HashDataFile(DataFileNames[i], hashes[i], reason, missing)) hashes[i] = missing ? "missing" : "";
        if (why) (*why)[i] = reason;
    }
    return hashes;
}

// "missing" passes, as it can stand in a data line. An empty hash cannot: RecordingLine would
// refuse the line when the recording is read back.
std::string UnhashedDataFiles(const DataHashes& here, const DataHashes& why, const std::string& folder) {
    std::string list;
    for (int i = 0; i < DataFileCount; i++)
        if (here[i].empty()) list += (list.empty() ? "" : ", ") + std::string(DataFileNames[i]) + " (" + why[i] + ")";
    if (list.empty()) return "";
    return "cannot record with the data files in " + ShownName(folder) + ": no hash of " + list;
}

bool SameDataFiles(const DataHashes& recorded, const DataHashes& here, std::string& error, const DataHashes* why,
                   const std::string& folder) {
    std::string list;
    error.clear();
    for (int i = 0; i < DataFileCount; i++) {
        // Two "missing" entries match. Two empty ones do not, since without a hash nothing shows
        // that the files are equal.
        if (recorded[i] == here[i] && !here[i].empty()) continue;
        list += std::string(list.empty() ? "" : ", ") + DataFileNames[i];
        const std::string reason = why && !(*why)[i].empty() ? " (" + (*why)[i] + ")" : "";
        // The state of the file here is tested first, so "was missing in the recorded game" is
        // said only of a file that has a hash here.
        if (here[i] == "missing")
            list += " is missing here" + reason;
        else if (here[i].empty())
            list += " cannot be hashed" + reason;
        else if (recorded[i] == "missing")
            list += " was missing in the recorded game";
        else
            list += " differs";
    }
    if (list.empty()) return true;
    error = "the data files " + (folder.empty() ? std::string() : "in " + ShownName(folder) + " ") +
            "are not the recording's: " + list;
    return false;
}
