// tracefile.cpp - the trace writer of splash and splash-headless (tracefile.h).
#include "programs/tracefile.h"

#include <cerrno>
#include <cstdio>

#include "files/outfile.h"
#include "game/trace.h"

// One static Trace carries the run's output from TraceOpen through TraceFrame to TraceClose or
// TraceAbandon. An empty path opens nothing, and TraceFrame then succeeds without writing. The
// count of lines written helps decide at the close whether the output is committed or discarded.
struct TraceOutput {
    OutputFile out;
    uint32_t lines;
};
static TraceOutput Trace;

bool TraceOpen(const std::string& path, std::string& error) {
    Trace = TraceOutput{};
    if (path.empty()) return true;
    if (!OutputOpen(Trace.out, path, error)) return false;
    if (path == "-") Trace.out.path = "the standard output";
    // Has to come before the first write to the stream. With 64 KiB buffered, a failed write may
    // show only at a later frame or at the close.
    std::setvbuf(Trace.out.file, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool TraceFrame(uint32_t frame, std::string& error) {
    if (!Trace.out.file) return true;
    char line[TraceLineMax + 1];
    size_t length = WriteTraceLine(line, frame);
    line[length++] = '\n';
    errno = 0;
    if (std::fwrite(line, 1, length, Trace.out.file) != length) {
        error = WriteFailure(Trace.out.path, errno);
        return false;
    }
    Trace.lines++;
    return true;
}

bool TraceClose(std::string& error) {
    // A run that showed no frame leaves an old trace as it was.
    if (Trace.lines == 0 && !OutputInPlace(Trace.out)) {
        OutputDiscard(Trace.out);
        return true;
    }
    return OutputCommit(Trace.out, error);
}

void TraceAbandon() { OutputDiscard(Trace.out); }
