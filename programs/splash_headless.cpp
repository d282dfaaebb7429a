// splash-headless - the game without a window, for tests, tools and recordings.
//
//   splash-headless --data data --frames 600 --keys 26:space,40:space
//                   --trace run.jsonl --png last.png --gif shot.gif --scale 2
//   splash-headless --data data --frames 700 --realtime --stats   (at 70.086 Hz)
//
// Runs the very start-up and frame loop of the game; the keyboard is a script.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/cmdline.h"
#include "files/outfile.h"
#include "files/version.h"
#include "game/game.h"
#include "host/headless.h"
#include "host/keynames.h"
#include "host/pacing.h"
#include "platform/platform.h"
#include "programs/install.h"
#include "programs/record.h"
#include "programs/replay.h"

static const char Usage[] =
    "usage: splash-headless [--data DIR] [--frames N] [--seed S] [--keys SPEC] [--keys-file FILE] "
    "[--replay FILE] [--force] [--trace FILE|-] [--png FILE] [--gif FILE] [--frames-dir DIR] [--scale K] [--realtime] "
    "[--stats] "
    "[--help] [--version]";

// A command line that cannot be carried out ends with this code before the
// game starts; an output that fails while it runs, with OutputFailed.
constexpr int CommandLineRefused = 2;
constexpr int OutputFailed = 74;

[[noreturn]] static void UsageError(const std::string& message) {
    std::fprintf(stderr, "splash-headless: %s (%s)\n", message.c_str(), Usage);
    std::exit(CommandLineRefused);
}

// Refused for a reason other than the command's form: no usage text.
[[noreturn]] static void Refuse(const std::string& message) {
    std::fprintf(stderr, "splash-headless: %s\n", message.c_str());
    std::exit(CommandLineRefused);
}

static void ParseKeys(const std::string& spec, KeyEvents& events) {
    std::string error;
    if (!ParseKeyScript(spec, events, error)) UsageError(error);
}

static void ReadKeys(const std::string& path, KeyEvents& events) {
    std::string error;
    if (!ReadKeyScriptFile(path, events, error)) Refuse(error);
}

static RecordOptions Recording;

// A recording that cannot be written ends the run at once: what it would
// have written is lost anyway.
[[noreturn]] static void OutputFailure(const std::string& error) {
    RecordAbandon();
    std::fflush(stdout);
    std::fprintf(stderr, "splash-headless: %s\n", error.c_str());
    std::exit(OutputFailed);
}

void HeadlessFrameDone(uint32_t frame) {
    std::string error;
    if (!RecordFrame(frame, error)) OutputFailure(error);
}

void HeadlessProgramEnd(uint8_t) {
    std::string error;
    if (!RecordEnd(error)) OutputFailure(error);
}

int main(int argc, char** argv) {
    std::string dataDir;
    KeyEvents events;
    std::string replayPath;
    bool force = false;
    Recording.scale = 1;
    for (int i = 1; i < argc; i++) {
        std::string opt = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) UsageError("option " + opt + " needs a value");
            return argv[++i];
        };
        unsigned long long n = 0;
        if (opt == "--data") {
            dataDir = value();
        } else if (opt == "--frames") {
            if (!ParseNumber(value(), UINT32_MAX, n)) UsageError("bad --frames value '" + std::string(argv[i]) + "'");
            Headless.maxFrames = uint32_t(n);
            if (n == 0) UsageError("--frames must be at least 1");
        } else if (opt == "--seed") {
            if (!ParseNumber(value(), UINT32_MAX, n)) UsageError("bad --seed value '" + std::string(argv[i]) + "'");
            RandomSeedFixed = true;
            RandomSeedValue = uint32_t(n);
        } else if (opt == "--keys") {
            ParseKeys(value(), events);
        } else if (opt == "--keys-file") {
            ReadKeys(value(), events);
        } else if (opt == "--replay") {
            replayPath = value();
        } else if (opt == "--force") {
            force = true;
        } else if (opt == "--trace") {
            Recording.tracePath = value();
        } else if (opt == "--png") {
            Recording.pngPath = value();
        } else if (opt == "--gif") {
            Recording.gifPath = value();
        } else if (opt == "--frames-dir") {
            Recording.framesDir = value();
        } else if (opt == "--scale") {
            if (!ParseNumber(value(), 16, n) || n == 0)
                UsageError("bad --scale value '" + std::string(argv[i]) + "' (1 to 16)");
            Recording.scale = int(n);
        } else if (opt == "--realtime") {
            Headless.realtime = true;
        } else if (opt == "--stats") {
            Headless.stats = true;
            Stats.enabled = true;
        } else if (opt == "--help" || opt == "-h") {
            std::printf("%s\n", Usage);
            std::printf(
                "Without --data the data files come from the current folder, or from the installed data folder "
                "(%s) when they are not all there.\n",
                InstalledDataFolders().back().c_str());
            return 0;
        } else if (opt == "--version") {
            PrintVersion("splash-headless");
            return 0;
        } else {
            UsageError("unknown option '" + opt + "'");
        }
    }
    // Events of one frame keep the order written; a tap's release joins the
    // next frame where it was written.
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    GameRecord replay{};
    if (!replayPath.empty()) {
        if (!events.empty()) UsageError("--replay plays the recorded keys; --keys and --keys-file do not go with it");
        if (RandomSeedFixed) UsageError("--replay plays the recorded seed; --seed does not go with it");
        std::string error;
        if (!ReadRecordingFile(replayPath, replay, error, force)) Refuse(error);
        events = replay.keys;
        RandomSeedFixed = true;
        RandomSeedValue = replay.seed;
        if (Headless.maxFrames == 0 || Headless.maxFrames > replay.frames) Headless.maxFrames = replay.frames;
    }
    HeadlessAddKeyEvents(events);

    const std::string cwd = CurrentFolder();
    Recording.tracePath = AbsolutePath(Recording.tracePath, cwd);
    Recording.pngPath = AbsolutePath(Recording.pngPath, cwd);
    Recording.gifPath = AbsolutePath(Recording.gifPath, cwd);
    Recording.framesDir = AbsolutePath(Recording.framesDir, cwd);
    if (dataDir.empty()) dataDir = DefaultDataFolder();
    if (!dataDir.empty() && chdir(dataDir.c_str()) != 0)
        Refuse("cannot use data folder '" + dataDir + "': " + ErrnoText(errno));
    DataHashes why;
    if (std::string error;
        !replayPath.empty() && !force && !SameDataFiles(replay.data, DataFileHashes(&why), error, &why))
        Refuse(error + "; --force plays it anyway");
    if (!Recording.framesDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(Recording.framesDir, ec);
        if (ec) Refuse("cannot make folder '" + Recording.framesDir + "': " + ErrnoText(ec.value()));
    }
    std::string error;
    if (!RecordOpen(Recording, error)) {
        RecordAbandon();
        Refuse(error);
    }
    ProgramName = "splash-headless";
    RunGame();
}
