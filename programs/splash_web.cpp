// splash_web.cpp - the game in a web page: the program the page starts for
// each game, and what the page asks of it: a PNG in the game's colours, the
// game so far as a recording, a recording to replay (parsed and checked here,
// as splash --replay does), and the game's trace lines.
//
// The page makes one instance per game, writes the data files into /game,
// may call SplashTraceOn and SplashPrepareReplay, then runs main.
#include <emscripten.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/sha256.h"
#include "game/aim.h"
#include "game/game.h"
#include "game/status.h"
#include "game/trace.h"
#include "host/web/web_page.h"
#include "imagefiles/palettemap.h"
#include "platform/platform.h"
#include "programs/replay.h"

// Past this much text the trace keeps only its SHA-256.
constexpr size_t TraceTextMax = size_t(64) << 20;

struct PageProgram {
    GameRecord recording;  // this game: seed and data files; keys and frames when asked
    bool replayReady;
    GameRecord replay;
    bool ended;
    uint32_t endFrame;
    bool tracing;
    bool traceCut;  // the text grew past TraceTextMax
    std::string trace;
    Sha256 traceHash;
    std::string answer;  // the text last handed to the page
    bool angleSaid;      // the page was told that the angle is fixed
};
static PageProgram Page;

// The page's live region, read out by screen readers: a value as it is fixed.
EM_JS(void, PageAimed, (const char* text), {
    if (Module.splashAimed) Module.splashAimed(UTF8ToString(text));
});

// Once a frame, cheaply: words only when the angle has just been fixed, or
// the power (which fires the ball and frees the angle in the same frame).
static void SayAim() {
    if (AngleLocked == Page.angleSaid) return;
    Page.angleSaid = AngleLocked;
    const std::string text = AngleLocked
                                 ? "Angle " + AngleText() + " degrees. Now the power."
                                 : "Power " + PowerText() + ", angle " + AngleText() + " degrees: the ball flies.";
    PageAimed(text.c_str());
}

static void FrameDone(uint32_t frame) {
    SayAim();
    if (!Page.tracing) return;
    char line[TraceLineMax + 1];
    size_t length = WriteTraceLine(line, frame);
    line[length++] = '\n';
    Sha256Add(Page.traceHash, line, length);
    if (Page.traceCut) return;
    if (Page.trace.size() + length > TraceTextMax) {
        Page.traceCut = true;
        Page.trace = std::string();
        return;
    }
    Page.trace.append(line, length);
}

static uint8_t ProgramEnd(uint32_t lastFrame, uint8_t status) {
    Page.ended = true;
    Page.endFrame = lastFrame;
    return status;
}

// Copies the file at from to to; false when a byte of it did not arrive.
static bool CopyFile(const char* from, const char* to) {
    std::FILE* in = std::fopen(from, "rb");
    if (!in) return false;
    std::FILE* out = std::fopen(to, "wb");
    bool ok = out != nullptr;
    char buffer[65536];
    size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, n, out) == n;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (out && std::fclose(out) != 0) ok = false;
    return ok;
}

static DataHashes HashesIn(const char* folder) {
    if (chdir(folder) != 0) return DataHashes{"missing", "missing", "missing"};
    return DataFileHashes();
}

extern "C" {

// The page decoded a PNG into rgba (w x h pixels of red, green, blue, alpha);
// this maps it onto palette (768 bytes) as png2scx does. Returns an SCX file
// taken with malloc, its size in *size; the page frees it.
EMSCRIPTEN_KEEPALIVE uint8_t* SplashMapPicture(const uint8_t* rgba, uint32_t w, uint32_t h, const uint8_t* palette,
                                               uint32_t* size) {
    if (w > 65535 || h > 65535) return nullptr;
    const std::vector<uint8_t> colours(palette, palette + 768);
    MapSummary summary;
    const std::vector<uint8_t> pixels = MapOntoPalette(rgba, size_t(w) * h, colours, nullptr, summary);
    const std::vector<uint8_t> scx = ScxFile(uint16_t(w), uint16_t(h), pixels, colours);
    uint8_t* out = static_cast<uint8_t*>(std::malloc(scx.size()));
    if (out == nullptr) return nullptr;
    std::memcpy(out, scx.data(), scx.size());
    *size = uint32_t(scx.size());
    return out;
}

// Before main: the game keeps its trace lines.
EMSCRIPTEN_KEEPALIVE void SplashTraceOn() {
    Page.tracing = true;
    Sha256Start(Page.traceHash);
}

// Before main: the game replays the recording text. Each data file in /game
// that is not the one the recording names is replaced by the default one in
// /default when that is. "" when the replay can start, else why not. The
// recording's size bytes at text, as they are: read as a file of them is.
EMSCRIPTEN_KEEPALIVE const char* SplashPrepareReplay(const char* text, uint32_t size) {
    Page.answer.clear();
    GameRecord r;
    if (!ParseRecording(std::string_view(text, size), r, Page.answer, false, true)) return Page.answer.c_str();
    const DataHashes defaults = HashesIn("/default");
    const DataHashes here = HashesIn("/game");
    for (int i = 0; i < DataFileCount; i++) {
        if (r.data[i] == here[i]) continue;
        const std::string game = std::string("/game/") + DataFileNames[i];
        if (r.data[i] == defaults[i]) {
            if (!CopyFile((std::string("/default/") + DataFileNames[i]).c_str(), game.c_str())) {
                Page.answer = std::string("cannot copy the default ") + DataFileNames[i];
                return Page.answer.c_str();
            }
        } else if (r.data[i] == "missing") {
            std::remove(game.c_str());
        }
    }
    if (!SameDataFiles(r.data, HashesIn("/game"), Page.answer)) return Page.answer.c_str();
    Page.replay = r;
    Page.replayReady = true;
    return "";
}

// The game played so far, as splash --record writes it.
EMSCRIPTEN_KEEPALIVE const char* SplashRecording() {
    GameRecord r = Page.recording;
    r.frames = Page.ended ? Page.endFrame : RunCurrentFrame() - 1;
    // The frame being played has taken its keys but not yet been shown:
    // they belong to a later recording.
    for (const KeyEvent& e : Run.taken)
        if (e.frame <= r.frames) r.keys.push_back(e);
    Page.answer = FormatRecording(r);
    return Page.answer.c_str();
}

// The trace so far, as splash-headless --trace writes it; null when the game
// keeps no trace, or only its SHA-256.
EMSCRIPTEN_KEEPALIVE const char* SplashTrace() { return Page.tracing && !Page.traceCut ? Page.trace.c_str() : nullptr; }

// SHA-256 of the trace so far; null when the game keeps none.
EMSCRIPTEN_KEEPALIVE const char* SplashTraceSha256() {
    if (!Page.tracing) return nullptr;
    Sha256 copy = Page.traceHash;
    Page.answer = Sha256Hex(copy);
    return Page.answer.c_str();
}
}

int main() {
    uint32_t seed;
    if (Page.replayReady) {
        Run.fromSource = true;
        Run.source = Page.replay.keys;
        Run.endFrame = Page.replay.frames;
        seed = Page.replay.seed;
        Page.recording.data = Page.replay.data;
    } else {
        // The clock's seed, as the game would take it, known here for the recording.
        uint16_t cx, dx;
        GetTime(cx, dx);
        seed = uint32_t(dx) << 16 | cx;
        Page.recording.data = DataFileHashes();
    }
    Page.recording.seed = seed;
    RandomSeedFixed = true;
    RandomSeedValue = seed;
    Run.hooks = {FrameDone, ProgramEnd};
    // The frames come from SplashStep, one call per animation frame.
    StartGame();
    emscripten_exit_with_live_runtime();
}

extern "C" {

// The frames due by ms, the animation frame's timestamp on the worker's clock;
// the game's end exits from here.
EMSCRIPTEN_KEEPALIVE void SplashStep(double ms) {
    for (int64_t n = WebFramesToPlay(ms); n > 0; n--)
        if (!PlayFrame()) EndGame();
    WebStepDone();
}

}  // extern "C"
