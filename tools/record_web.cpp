// record_web.cpp - what splash-headless records when it runs as WebAssembly:
// the trace. There is no PNG or GIF writer for WebAssembly here, so a run that
// asks for pictures is refused before it starts.
#include <cstdio>
#include <string>

#include "game/trace.h"
#include "tools/record.h"

struct TraceRecorder {
    FILE* trace;
};
static TraceRecorder Rec;

bool RecordOpen(const RecordOptions& options, std::string& error) {
    Rec = TraceRecorder{};
    for (const std::string* picture : {&options.pngPath, &options.gifPath, &options.framesDir}) {
        if (!picture->empty()) {
            error = "--png, --gif and --frames-dir are not in the WebAssembly build (the native one has them)";
            return false;
        }
    }
    if (options.tracePath == "-") {
        Rec.trace = stdout;
    } else if (!options.tracePath.empty()) {
        Rec.trace = std::fopen(options.tracePath.c_str(), "w");
        if (!Rec.trace) {
            error = "cannot write " + options.tracePath;
            return false;
        }
    }
    if (Rec.trace) std::setvbuf(Rec.trace, nullptr, _IOFBF, 1 << 16);
    return true;
}

void RecordFrame(uint32_t frame) {
    if (!Rec.trace) return;
    char line[TraceLineMax + 1];
    size_t length = WriteTraceLine(line, frame);
    line[length++] = '\n';
    std::fwrite(line, 1, length, Rec.trace);
}

void RecordEnd() {
    if (!Rec.trace) return;
    std::fflush(Rec.trace);
    if (Rec.trace != stdout) std::fclose(Rec.trace);
    Rec.trace = nullptr;
}
