// lines.cpp - bounded line-by-line reading (lines.h).
#include "files/lines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/hostfile.h"
#include "files/quote.h"

// Splits a file or standard input into lines, with a cap on each line and on the bytes in total.
// StartLines or OpenLines readies a LineReader, NextLine is called until it gives false, and
// CloseLines ends it. NextLine takes lines from the buffer and calls Fill when that is used up.
// False with an empty error is the plain end; otherwise error holds the reason.
static std::string Bytes(uint64_t n) {
    if (n >= (1u << 20) && n % (1u << 20) == 0) return std::to_string(n >> 20) + " MiB";
    return std::to_string(n) + " bytes";
}

void StartLines(LineReader& r, int fd, const std::string& name, LineLimits limits) {
    r.fd = fd;
    r.owned = false;
    r.name = ShownName(name);  // only ever shown
    r.limits = limits;
    r.total = 0;
    r.number = 0;
    r.at = r.end = 0;
    r.ended = false;
    r.memory = nullptr;
    r.memoryLeft = 0;
}

void StartLinesInMemory(LineReader& r, const char* text, size_t size, const std::string& name, LineLimits limits) {
    StartLines(r, -1, name, limits);
    r.memory = text;
    r.memoryLeft = size;
}

bool OpenLines(LineReader& r, const std::string& path, LineLimits limits, std::string& error) {
    if (path == "-") {
        StartLines(r, STDIN_FILENO, "standard input", limits);
        return true;
    }
    // Not waiting for a FIFO's writer on the open; its reads wait as usual.
    const int fd = HostOpenForReading(path.c_str());
    if (fd < 0) {
        error = "cannot read " + ShownName(path) + ": " + ErrnoText(errno);
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int why = S_ISDIR(info.st_mode) ? EISDIR : errno;
        close(fd);
        error =
            "cannot read " + ShownName(path) + ": " + (why == EISDIR ? std::string("it is a folder") : ErrnoText(why));
        return false;
    }
    HostMakeBlocking(fd);
    StartLines(r, fd, path, limits);
    r.owned = true;
    return true;
}

// More bytes into the buffer; false at the end or on a failure (error set).
static bool Fill(LineReader& r, std::string& error) {
    if (r.ended) return false;
    if (r.fd < 0) {
        // In the same pieces as a file's reads.
        const size_t n = r.memoryLeft < sizeof r.buffer ? r.memoryLeft : sizeof r.buffer;
        std::memcpy(r.buffer, r.memory, n);
        r.memory += n;
        r.memoryLeft -= n;
        r.at = 0;
        r.end = n;
        if (n == 0) r.ended = true;
        return n > 0;
    }
    for (;;) {
        const ssize_t n = read(r.fd, r.buffer, sizeof r.buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + r.name + ": " + ErrnoText(errno);
            r.ended = true;
            return false;
        }
        r.at = 0;
        r.end = size_t(n);
        if (n == 0) r.ended = true;
        return n > 0;
    }
}

bool FirstLineIsUtf8(std::string& line, const std::string& name, std::string& error) {
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) {
        line.erase(0, 3);
        return true;
    }
    const bool marked = line.rfind("\xFF\xFE", 0) == 0 || line.rfind("\xFE\xFF", 0) == 0;
    // Without its mark, UTF-16 of plain text has a NUL in one of its first two bytes.
    const bool unmarked = line.size() >= 2 && (line[0] == 0) != (line[1] == 0);
    if (!marked && !unmarked) return true;
    error = name + " is UTF-16 text: save it as UTF-8";
    return false;
}

bool NextLine(LineReader& r, std::string& line, std::string& error) {
    error.clear();
    line.clear();
    r.unended = false;
    bool any = false;
    for (;;) {
        if (r.at == r.end && !Fill(r, error)) {
            if (!error.empty() || !any) return false;
            r.unended = true;  // the last line, without a line end
            break;
        }
        if (!any) r.number++;
        any = true;
        size_t stop = r.at;
        while (stop < r.end && r.buffer[stop] != '\n') stop++;
        const size_t taken = stop - r.at + (stop < r.end ? 1 : 0);
        r.total += taken;
        if (r.limits.total != 0 && r.total > r.limits.total) {
            error = r.name + " is larger than " + Bytes(r.limits.total) + ", more than it may be";
            r.ended = true;
            return false;
        }
        line.append(r.buffer + r.at, stop - r.at);
        r.at += taken;
        // One byte more than a line may hold may be the "\r" of "\r\n", and
        // three more in the first line its byte-order mark.
        if (line.size() > r.limits.line + 1 + (r.number == 1 ? 3 : 0)) break;
        if (stop < r.end) break;
    }
    if (r.number == 1 && !FirstLineIsUtf8(line, r.name, error)) {
        r.ended = true;
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > r.limits.line) {
        error = r.name + ": line " + std::to_string(r.number) + " is longer than " + Bytes(r.limits.line);
        r.ended = true;
        return false;
    }
    return true;
}

void CloseLines(LineReader& r) {
    if (r.owned && r.fd >= 0) close(r.fd);
    r.fd = -1;
    r.owned = false;
}
