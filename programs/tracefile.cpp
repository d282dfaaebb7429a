// tracefile.cpp - the trace writer of splash and splash-headless (tracefile.h).
#include "programs/tracefile.h"

#include <cerrno>
#include <cstdio>

#include "files/outfile.h"
#include "game/trace.h"

// Holds the one trace output of the process: TraceOpen sets it, TraceFrame appends a line per
// call, and TraceClose or TraceAbandon lets it go. A null file means no trace, and the later calls
// then do nothing.
struct TraceOutput {
    FILE* file;
    std::string name;  // for the messages
};
static TraceOutput Trace;

bool TraceOpen(const std::string& path, std::string& error) {
    Trace = TraceOutput{};
    if (path.empty()) return true;
    if (path == "-") {
        HostBinaryStdout();
        Trace = {stdout, "the standard output"};
    } else {
        FILE* file = CreateOutput(path, error);
        if (!file) return false;
        Trace = {file, path};
    }
    // Must precede the first write to the stream. With 64 KiB buffered, a failed write may show
    // only at a later frame or at the close.
    std::setvbuf(Trace.file, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool TraceFrame(uint32_t frame, std::string& error) {
    if (!Trace.file) return true;
    char line[TraceLineMax + 1];
    size_t length = WriteTraceLine(line, frame);
    line[length++] = '\n';
    errno = 0;
    if (std::fwrite(line, 1, length, Trace.file) != length) {
        error = WriteFailure(Trace.name, errno);
        return false;
    }
    return true;
}

bool TraceClose(std::string& error) {
    if (!Trace.file) return true;
    FILE* file = Trace.file;
    // Cleared first, so that TraceAbandon after a failed close finds nothing to close again.
    Trace.file = nullptr;
    return FinishOutput(file, Trace.name, error);
}

void TraceAbandon() {
    if (Trace.file && Trace.file != stdout) std::fclose(Trace.file);
    Trace.file = nullptr;
}
