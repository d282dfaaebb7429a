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
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/game.h"
#include "platform/headless.h"
#include "platform/install.h"
#include "platform/pacing.h"
#include "platform/platform.h"
#include "platform/version.h"
#include "tools/record.h"
#include "tools/toolkit.h"

static const char Usage[] =
    "usage: splash-headless [--data DIR] [--frames N] [--seed S] [--keys SPEC] [--keys-file FILE] "
    "[--trace FILE|-] [--png FILE] [--gif FILE] [--frames-dir DIR] [--scale K] [--realtime] [--stats] "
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

struct KeyName {
    const char* name;
    uint8_t make;
    uint8_t ch;  // 0 for an extended key
};

static const KeyName KeyNames[] = {
    {"esc", 0x01, 27}, {"space", 0x39, ' '}, {"enter", 0x1C, 13}, {"up", 0x48, 0},         {"down", 0x50, 0},
    {"left", 0x4B, 0}, {"right", 0x4D, 0},   {"1", 0x02, '1'},    {"2", 0x03, '2'},        {"3", 0x04, '3'},
    {"4", 0x05, '4'},  {"5", 0x06, '5'},     {"6", 0x07, '6'},    {"7", 0x08, '7'},        {"8", 0x09, '8'},
    {"9", 0x0A, '9'},  {"0", 0x0B, '0'},     {"q", 0x10, 'q'},    {"w", 0x11, 'w'},        {"e", 0x12, 'e'},
    {"r", 0x13, 'r'},  {"t", 0x14, 't'},     {"y", 0x15, 'y'},    {"u", 0x16, 'u'},        {"i", 0x17, 'i'},
    {"o", 0x18, 'o'},  {"p", 0x19, 'p'},     {"a", 0x1E, 'a'},    {"s", 0x1F, 's'},        {"d", 0x20, 'd'},
    {"f", 0x21, 'f'},  {"g", 0x22, 'g'},     {"h", 0x23, 'h'},    {"j", 0x24, 'j'},        {"k", 0x25, 'k'},
    {"l", 0x26, 'l'},  {"z", 0x2C, 'z'},     {"x", 0x2D, 'x'},    {"c", 0x2E, 'c'},        {"v", 0x2F, 'v'},
    {"b", 0x30, 'b'},  {"n", 0x31, 'n'},     {"m", 0x32, 'm'},    {"ctrl-break", 0x46, 0},
};

// Adds the events of one "F:KEY", "F:+KEY" or "F:-KEY".
static void ParseKeyEvent(const std::string& item, std::vector<HeadlessKeyEvent>& events) {
    size_t colon = item.find(':');
    unsigned long long frame = 0;
    if (colon == std::string::npos || !ParseNumber(item.substr(0, colon), UINT32_MAX - 1, frame) || frame == 0)
        UsageError("bad key event '" + item + "' (want FRAME:KEY, frames from 1)");
    std::string key = item.substr(colon + 1);
    char mode = 0;
    if (!key.empty() && (key[0] == '+' || key[0] == '-')) {
        mode = key[0];
        key.erase(0, 1);
    }
    std::string lower = key;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    const KeyName* found = nullptr;
    for (const KeyName& k : KeyNames)
        if (lower == k.name) found = &k;
    if (!found) UsageError("unknown key '" + key + "' in '" + item + "'");
    const bool isBreak = std::strcmp(found->name, "ctrl-break") == 0;
    const uint32_t f = uint32_t(frame);
    if (mode != '-') events.push_back({f, found->make, found->ch, isBreak ? KeyCtrlBreak : KeyPress});
    if (mode == '-') events.push_back({f, found->make, 0, KeyRelease});
    if (mode == 0) events.push_back({f + 1, found->make, 0, KeyRelease});
}

static void ParseKeys(const std::string& spec, std::vector<HeadlessKeyEvent>& events) {
    std::string item;
    for (size_t i = 0; i <= spec.size(); i++) {
        char c = i < spec.size() ? spec[i] : ',';
        if (c == ',' || c == '\n' || c == '\r') {
            // Trim blanks so that files may be laid out freely.
            size_t b = item.find_first_not_of(" \t"), e = item.find_last_not_of(" \t");
            if (b != std::string::npos) ParseKeyEvent(item.substr(b, e - b + 1), events);
            item.clear();
        } else {
            item += c;
        }
    }
}

static std::string Absolute(const std::string& path, const std::string& cwd) {
    if (path.empty() || path == "-" || path[0] == '/') return path;
    return cwd + "/" + path;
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
    std::vector<HeadlessKeyEvent> events;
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
            std::string path = value();
            std::ifstream in(path);
            if (!in) Refuse("cannot read keys file '" + path + "'");
            std::stringstream text;
            text << in.rdbuf();
            ParseKeys(text.str(), events);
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
                     [](const HeadlessKeyEvent& a, const HeadlessKeyEvent& b) { return a.frame < b.frame; });
    Headless.keys = events;

    char cwdBuffer[PATH_MAX];
    std::string cwd = getcwd(cwdBuffer, sizeof cwdBuffer) ? cwdBuffer : ".";
    Recording.tracePath = Absolute(Recording.tracePath, cwd);
    Recording.pngPath = Absolute(Recording.pngPath, cwd);
    Recording.gifPath = Absolute(Recording.gifPath, cwd);
    Recording.framesDir = Absolute(Recording.framesDir, cwd);
    if (dataDir.empty()) dataDir = DefaultDataFolder();
    if (!dataDir.empty() && chdir(dataDir.c_str()) != 0)
        Refuse("cannot use data folder '" + dataDir + "': " + ErrnoText(errno));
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
