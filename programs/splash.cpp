// main.cpp - the program a person runs to play: the game in a window.
//
//   splash [--data DIR] [--record FILE] [--replay FILE [--force]] [--trace FILE|-]
//          [--captures DIR] [--seed S]
//
// The game itself reads no command line; these options set up the window
// backend around it, before any window opens.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/cmdline.h"
#include "files/version.h"
#include "game/game.h"
#include "game/trace.h"
#include "host/sdl/capture.h"
#include "host/sdl/window.h"
#include "platform/platform.h"
#include "programs/install.h"
#include "programs/replay.h"

static const char Usage[] =
    "usage: splash [--data DIR] [--record FILE] [--replay FILE] [--force] [--trace FILE|-] [--captures DIR] "
    "[--seed S] [--help] [--version]";

[[noreturn]] static void UsageError(const std::string& message) {
    std::fprintf(stderr, "splash: %s (%s)\n", message.c_str(), Usage);
    std::exit(2);
}

static void PrintHelp() {
    std::printf("%s\n\n", Usage);
    std::printf(
        "  --data DIR      the folder of zeiger.scx, kanal.scx and gfx2.pal; without it the current folder,\n"
        "                  or the installed data folder (%s) when they are not all there\n"
        "  --record FILE   write a recording of the game (seed, data files' hashes, every key event)\n"
        "  --replay FILE   play a recording again; the window's keys are not used\n"
        "  --force         replay even when the data files are not those of the recording\n"
        "  --trace FILE    write the game state after every frame, one line each (- for standard output)\n"
        "  --captures DIR  where Ctrl+F5 (PNG) and Ctrl+Alt+F5 (GIF) save; default %s\n"
        "  --seed S        the random generator's seed (0 to 4294967295) instead of the clock\n"
        "  --help, --version\n",
        InstalledDataFolders().back().c_str(), CapturesFolder().c_str());
}

struct HostProgram {
    FILE* trace;
    FILE* record;
    std::string recordPath;
    std::string tracePath;
    GameRecord recording;
};
static HostProgram Program;

void WindowFrameDone(uint32_t frame) {
    if (!Program.trace) return;
    char line[TraceLineMax + 1];
    size_t length = WriteTraceLine(line, frame);
    line[length++] = '\n';
    std::fwrite(line, 1, length, Program.trace);
}

void WindowProgramEnd(uint32_t lastFrame, uint8_t) {
    if (Program.trace) {
        const bool ok = std::fflush(Program.trace) == 0 && !std::ferror(Program.trace);
        if (Program.trace != stdout && std::fclose(Program.trace) != 0) {
            std::fprintf(stderr, "splash: cannot write %s\n", Program.tracePath.c_str());
        } else if (!ok) {
            std::fprintf(stderr, "splash: cannot write %s\n", Program.tracePath.c_str());
        }
        Program.trace = nullptr;
    }
    if (Program.record) {
        Program.recording.frames = lastFrame;
        Program.recording.keys = WindowSetup.recorded;
        const std::string text = FormatRecording(Program.recording);
        const bool written = std::fwrite(text.data(), 1, text.size(), Program.record) == text.size();
        if (std::fclose(Program.record) != 0 || !written)
            std::fprintf(stderr, "splash: cannot write the recording %s\n", Program.recordPath.c_str());
        Program.record = nullptr;
    }
}

int main(int argc, char** argv) {
    ProgramName = "splash";
    std::string dataDir, replayPath, captures;
    bool force = false, seedGiven = false;
    uint32_t seed = 0;
    for (int i = 1; i < argc; i++) {
        const std::string opt = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) UsageError("option " + opt + " needs a value");
            return argv[++i];
        };
        if (opt == "--data") {
            dataDir = value();
        } else if (opt == "--record") {
            Program.recordPath = value();
        } else if (opt == "--replay") {
            replayPath = value();
        } else if (opt == "--force") {
            force = true;
        } else if (opt == "--trace") {
            Program.tracePath = value();
        } else if (opt == "--captures") {
            captures = value();
        } else if (opt == "--seed") {
            unsigned long long n = 0;
            if (!ParseNumber(value(), UINT32_MAX, n)) UsageError("bad --seed value '" + std::string(argv[i]) + "'");
            seed = uint32_t(n);
            seedGiven = true;
        } else if (opt == "--help" || opt == "-h") {
            PrintHelp();
            return 0;
        } else if (opt == "--version") {
            PrintVersion("splash");
            return 0;
        } else {
            UsageError("unknown option '" + opt + "'");
        }
    }
    if (seedGiven && !replayPath.empty()) UsageError("--replay plays the recorded seed; --seed does not go with it");

    const std::string cwd = CurrentFolder();
    Program.recordPath = AbsolutePath(Program.recordPath, cwd);
    Program.tracePath = AbsolutePath(Program.tracePath, cwd);
    WindowSetup.capturesFolder = captures.empty() ? CapturesFolder() : AbsolutePath(captures, cwd);

    GameRecord replay{};
    if (!replayPath.empty()) {
        std::string error;
        if (!ReadRecordingFile(replayPath, replay, error, force)) UsageError(error);
        WindowSetup.replaying = true;
        WindowSetup.replayKeys = replay.keys;
        WindowSetup.replayFrames = replay.frames;
        seed = replay.seed;
    } else if (!seedGiven) {
        // The clock's seed, as the game would take it, known here for the recording.
        uint16_t cx, dx;
        GetTime(cx, dx);
        seed = uint32_t(dx) << 16 | cx;
    }
    RandomSeedFixed = true;
    RandomSeedValue = seed;

    if (Program.tracePath == "-") {
        Program.trace = stdout;
    } else if (!Program.tracePath.empty()) {
        Program.trace = std::fopen(Program.tracePath.c_str(), "w");
        if (!Program.trace) UsageError("cannot write " + Program.tracePath + ": " + std::strerror(errno));
    }
    if (Program.trace) std::setvbuf(Program.trace, nullptr, _IOFBF, 1 << 16);

    // Without --data, started from a desktop menu the current folder holds no
    // data files: then the game plays with the installed ones.
    if (dataDir.empty()) {
        const std::string folder = DefaultDataFolder();
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            // Stay here; the game then reports the file it cannot find.
        }
    } else if (chdir(dataDir.c_str()) != 0) {
        UsageError("cannot use data folder '" + dataDir + "': " + std::strerror(errno));
    }

    DataHashes why;
    const DataHashes hashes = DataFileHashes(&why);
    if (std::string error; !replayPath.empty() && !force && !SameDataFiles(replay.data, hashes, error, &why))
        UsageError(error + "; --force plays it anyway");
    if (!Program.recordPath.empty()) {
        Program.record = std::fopen(Program.recordPath.c_str(), "w");
        if (!Program.record) UsageError("cannot write " + Program.recordPath + ": " + std::strerror(errno));
        Program.recording.seed = seed;
        Program.recording.data = hashes;
        WindowSetup.recording = true;
    }
    RunGame();
}
