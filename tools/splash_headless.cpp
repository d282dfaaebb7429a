// splash-headless - the game without a window, for tests, tools and recordings.
//
//   splash-headless --data data --frames 600 --keys 26:space,40:space
//                   --trace run.jsonl --png last.png --gif shot.gif --scale 2
//   splash-headless --data data --frames 700 --realtime --stats   (at 70.086 Hz)
//   splash-headless --data data --keys 26:space,40:space,300:esc --record game.rec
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

#include "game/game.h"
#include "platform/headless.h"
#include "platform/install.h"
#include "platform/keynames.h"
#include "platform/pacing.h"
#include "platform/platform.h"
#include "platform/replay.h"
#include "platform/version.h"
#include "tools/record.h"
#include "tools/toolkit.h"

static const char Usage[] =
    "usage: splash-headless [--data DIR] [--frames N] [--seed S] [--keys SPEC] [--keys-file FILE] "
    "[--replay FILE] [--force] [--record FILE] [--trace FILE|-] [--png FILE] [--gif FILE] [--frames-dir DIR] [--scale "
    "K] [--realtime] "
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

static std::string ReadWholeFile(const std::string& path, const char* what) {
    std::string text;
    if (!ReadTextFile(path, text)) Refuse(std::string("cannot read ") + what + " '" + path + "'");
    return text;
}

static RecordOptions Recording;

// --record: the game as a recording that splash, the page and --replay play
// again. Written as the program ends, when the frame count is known.
struct RecordingOut {
    std::string path;
    FILE* file;
    GameRecord game;
};
static RecordingOut GameOut;

static bool WriteRecording(std::string& error) {
    if (!GameOut.file) return true;
    FILE* file = GameOut.file;
    GameOut.file = nullptr;
    GameOut.game.frames = HeadlessFramesShown();
    // What the game took: the keys of later frames never reached it.
    KeyEvents& keys = GameOut.game.keys;
    keys.erase(
        std::remove_if(keys.begin(), keys.end(), [](const KeyEvent& e) { return e.frame > GameOut.game.frames; }),
        keys.end());
    const std::string text = FormatRecording(GameOut.game);
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        error = WriteFailure(GameOut.path, errno);
        std::fclose(file);
        return false;
    }
    return FinishOutput(file, GameOut.path, error);
}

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
    if (!RecordEnd(error) || !WriteRecording(error)) OutputFailure(error);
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
            ParseKeys(ReadWholeFile(value(), "keys file"), events);
        } else if (opt == "--replay") {
            replayPath = value();
        } else if (opt == "--force") {
            force = true;
        } else if (opt == "--record") {
            GameOut.path = value();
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
        if (!ParseRecording(ReadWholeFile(replayPath, "recording"), replay, error)) Refuse(replayPath + ": " + error);
        events = replay.keys;
        RandomSeedFixed = true;
        RandomSeedValue = replay.seed;
        if (Headless.maxFrames == 0) Headless.maxFrames = replay.frames;
    }
    HeadlessAddKeyEvents(events);
    if (!GameOut.path.empty()) {
        if (!RandomSeedFixed) {
            // The clock's seed, as the game would take it, known here for the recording.
            uint16_t cx, dx;
            GetTime(cx, dx);
            RandomSeedFixed = true;
            RandomSeedValue = uint32_t(dx) << 16 | cx;
        }
        GameOut.game.seed = RandomSeedValue;
        GameOut.game.keys = events;
    }

    const std::string cwd = CurrentFolder();
    Recording.tracePath = AbsolutePath(Recording.tracePath, cwd);
    Recording.pngPath = AbsolutePath(Recording.pngPath, cwd);
    Recording.gifPath = AbsolutePath(Recording.gifPath, cwd);
    Recording.framesDir = AbsolutePath(Recording.framesDir, cwd);
    GameOut.path = AbsolutePath(GameOut.path, cwd);
    if (dataDir.empty()) dataDir = DefaultDataFolder();
    if (!dataDir.empty() && chdir(dataDir.c_str()) != 0)
        Refuse("cannot use data folder '" + dataDir + "': " + ErrnoText(errno));
    if (std::string error; !replayPath.empty() && !force && !SameDataFiles(replay.data, DataFileHashes(), error))
        Refuse(error + "; --force plays it anyway");
    if (!Recording.framesDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(Recording.framesDir, ec);
        if (ec) Refuse("cannot make folder '" + Recording.framesDir + "': " + ErrnoText(ec.value()));
    }
    std::string error;
    if (!GameOut.path.empty()) {
        GameOut.game.data = DataFileHashes();
        GameOut.file = CreateOutput(GameOut.path, error);
        if (!GameOut.file) Refuse(error);
    }
    if (!RecordOpen(Recording, error)) {
        RecordAbandon();
        Refuse(error);
    }
    ProgramName = "splash-headless";
    RunGame();
}
