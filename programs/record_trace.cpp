// record_trace.cpp - what splash-headless records where there is no libpng
// and giflib (WebAssembly, MinGW): the trace alone. A run that asks for
// pictures is refused before it starts.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <string>

#include "files/outfile.h"
#include "game/trace.h"
#include "programs/record.h"

struct TraceRecorder {
    FILE* trace;
    std::string path;
};
static TraceRecorder Rec;

bool RecordOpen(const RecordOptions& options, std::string& error) {
    Rec = TraceRecorder{};
    for (const std::string* picture : {&options.pngPath, &options.gifPath, &options.framesDir}) {
        if (!picture->empty()) {
            error = "--png, --gif and --frames-dir are not in this build (it has no libpng and giflib)";
            return false;
        }
    }
    // Binary, so that a trace has the same bytes on every system.
    if (options.tracePath == "-") {
        Rec.trace = stdout;
        Rec.path = "the standard output";
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
    } else if (!options.tracePath.empty()) {
        Rec.trace = CreateOutput(options.tracePath, error);
        if (!Rec.trace) return false;
        Rec.path = options.tracePath;
    }
    if (Rec.trace) std::setvbuf(Rec.trace, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool RecordFrame(uint32_t frame, std::string& error) {
    if (!Rec.trace) return true;
    char line[TraceLineMax + 1];
    size_t length = WriteTraceLine(line, frame);
    line[length++] = '\n';
    errno = 0;
    if (std::fwrite(line, 1, length, Rec.trace) != length) {
        error = "cannot write " + Rec.path + ": " + (errno != 0 ? ErrnoText(errno) : "write error");
        return false;
    }
    return true;
}

bool RecordEnd(std::string& error) {
    if (!Rec.trace) return true;
    FILE* trace = Rec.trace;
    Rec.trace = nullptr;
    return FinishOutput(trace, Rec.path, error);
}

void RecordAbandon() {
    if (Rec.trace && Rec.trace != stdout) std::fclose(Rec.trace);
    Rec.trace = nullptr;
}
