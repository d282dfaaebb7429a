// splash.cpp - the program a person runs to play: the game in a window.
//
//   splash [--data DIR] [--record FILE] [--replay FILE [--force]] [--trace FILE|-]
//          [--captures DIR] [--seed S]
//
// The game itself reads no command line; these options set up the window
// backend around it, before any window opens.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/cmdline.h"
#include "files/outfile.h"
#include "game/game.h"
#include "host/sdl/capture.h"
#include "host/sdl/window.h"
#include "platform/platform.h"
#include "programs/startup.h"
#include "programs/tracefile.h"

struct WindowProgram {
    FILE* record;
    std::string recordPath;
    GameRecord recording;
    bool outputFailed;  // a line has been written; the exit code says so too
};
static WindowProgram Program;

void WindowFrameDone(uint32_t frame) {
    std::string error;
    if (!Program.outputFailed && !TraceFrame(frame, error)) {
        // The game goes on; the trace ends here, and so does the run's good name.
        SayLine(error);
        TraceAbandon();
        Program.outputFailed = true;
    }
}

uint8_t WindowProgramEnd(uint32_t lastFrame, uint8_t status) {
    std::string error;
    if (!Program.outputFailed && !EndRun(error)) {
        SayLine(error);
        Program.outputFailed = true;
    }
    if (Program.record) {
        Program.recording.frames = lastFrame;
        Program.recording.keys = WindowSetup.recorded;
        FILE* record = Program.record;
        Program.record = nullptr;
        if (!WriteRecording(record, Program.recordPath, Program.recording, error)) {
            SayLine(error);
            Program.outputFailed = true;
        }
    }
    // The game's own stop keeps its code; a good end with a lost output does not.
    if (status == 0 && (Program.outputFailed || WindowSetup.captureFailed)) return ExitOutputFailed;
    return status;
}

int main(int argc, char** argv) {
    CLI::App app;
    CommandLineStart(app, "splash", "Splash: the game in a window.");
    AddRunOptions(app);
    std::string captures;
    AddPath(app, "--record", Program.recordPath, "FILE",
            "write a recording of the game (seed, data files' hashes, every key event)");
    AddPath(app, "--captures", captures, "DIR",
            "where Ctrl+F5 (PNG) and Ctrl+Alt+F5 (GIF) save; default " + CapturesFolder());
    CommandLineParse(app, argc, argv);

    StartRun({&Program.recordPath}, {&captures}, true, !Program.recordPath.empty());
    WindowSetup.capturesFolder = captures.empty() ? CapturesFolder() : captures;
    if (!Startup.replayPath.empty()) {
        WindowSetup.replaying = true;
        WindowSetup.replayKeys = Startup.replay.keys;
        WindowSetup.replayFrames = Startup.replay.frames;
    }
    if (!Program.recordPath.empty()) {
        std::string error;
        Program.record = CreateOutput(Program.recordPath, error);
        if (!Program.record) {
            TraceAbandon();
            Refuse(error);
        }
        Program.recording.seed = Startup.seed;
        Program.recording.data = Startup.hashes;
        WindowSetup.recording = true;
    }
    ProgramName = "splash";
    RunGame();
}
