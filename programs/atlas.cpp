// splash-atlas - every shot the game allows, flown at once: a table and a picture.
//
//   splash-atlas --data data --csv atlas.csv --png atlas.png --scale 2
//   splash-atlas --data data --cycles 4      (how the angles of later swings differ)
//
// A shot is two key presses: the angle is fixed in a swinging frame k, the
// power j frames later. Swinging frame k is the k-th call of AimAndLaunch
// with the angle free, counted from the start of the game; the power is 21 in
// that frame and then runs 22 .. 30, 29 .. 2, 3 .. 30, ..., so the power key
// for power p (2 to 30) comes j = p - 21 frames after the angle's key for p of
// 22 to 30 and j = 39 - p frames after it for p of 2 to 21 (21 on the way
// down: a key cannot reach both checks of one frame through splash-headless).
// The ball is launched in frame k + j and stepped from the next frame on;
// its flight is the number of steps up to and including the one that stops it.
//
// While it flies nothing else touches the ball: each frame clears the back
// buffer and draws the channel before the ball's step, no needle is drawn,
// the droplets move after the ball and the status line last. So a flight
// depends only on the angle, the power and the channel, and each shot is
// flown on its own from the ball that AimAndLaunch fired, through the game's
// own StepParticle, in a frame that holds only the channel.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "files/cmdline.h"
#include "files/hostfile.h"
#include "files/outfile.h"
#include "files/pngfile.h"
#include "game/aim.h"
#include "game/game.h"
#include "game/particle.h"
#include "game/state.h"
#include "game/trace.h"
#include "host/convert.h"
#include "host/headless.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "programs/startup.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/image.h"

// ---------------------------------------------------------------- shots

constexpr uint32_t SwingFramesPerCycle = 256;  // SwingCounter's 256 phases
constexpr int LowestPower = 2;
constexpr int HighestPower = 30;
constexpr int PowerCount = HighestPower - LowestPower + 1;
// One run of the power up and down and up again: every power it reaches.
constexpr int PowerCycleFrames = 56;

enum Outcome : uint8_t { OutcomeWater, OutcomeSolid, OutcomeRightEdge, OutcomeOffScreen, OutcomeCount };
static const char* const OutcomeNames[OutcomeCount] = {"water", "solid", "right-edge", "off-screen"};

struct Shot {
    uint32_t swingFrame;  // the angle's key in this swinging frame, from 1
    uint8_t power;        // 0 while none has been found
    uint8_t keyGap;       // frames from the angle's key to the power's key
    Real48 angle;         // Angle and Power as AimAndLaunch fired them
    Real48 powerValue;
    Particle launch;  // the ball as it was fired
    Particle end;     // the ball after the step that stopped it
    uint32_t flightFrames;
    int16_t column, row;  // the pixel of that step
    uint8_t colour;       // what the step read there
    Outcome outcome;
};

static void PressKey() { KeyboardPress(ScanSpace, ' '); }

// The aiming state before each swinging frame 1 .. count, from the game's start.
static std::vector<AimState> SwingStates(const AimState& atStart, uint32_t count) {
    std::vector<AimState> states;
    RestoreAim(atStart);
    for (uint32_t k = 0; k < count; k++) {
        states.push_back(SaveAim());
        AimAndLaunch();  // no key: the angle swings on
    }
    return states;
}

// The angle fixed in the swinging frame that beforeFrame leads into, and each
// power fired at the first frame after it that has that power: PowerCount shots.
static void LaunchShots(const AimState& beforeFrame, uint32_t swingFrame, Shot* shots) {
    RestoreAim(beforeFrame);
    PressKey();
    AimAndLaunch();  // the last swing, the angle fixed, the power phase begins
    for (int gap = 1; gap <= PowerCycleFrames; gap++) {
        const AimState before = SaveAim();
        PressKey();
        AimAndLaunch();  // fires
        const int power = Trunc(ToExtended(Power));
        if (power >= LowestPower && power <= HighestPower && shots[power - LowestPower].power == 0) {
            Shot& s = shots[power - LowestPower];
            s.swingFrame = swingFrame;
            s.power = uint8_t(power);
            s.keyGap = uint8_t(gap);
            s.angle = Angle;
            s.powerValue = Power;
            s.launch = Particles[Ball];
        }
        RestoreAim(before);
        AimAndLaunch();  // the same frame without a key: the power swings on
    }
}

// The back buffer as every frame of a flight has it when the ball moves.
static std::vector<uint8_t> ChannelFrame;

static bool InFrame(int column, int row) {
    return column >= 0 && column < ScreenWidth && row >= 0 && row < ScreenHeight;
}

static void FlyShot(Shot& s) {
    Particle ball = s.launch;
    uint32_t frames = 0;
    int16_t column, row;
    do {
        StepParticle(ball);
        frames++;
        column = int16_t(Trunc(ToExtended(ball.x)));
        row = int16_t(Trunc(ToExtended(ball.y)));
        // The next frame is drawn afresh: what the ball drew goes again.
        if (InFrame(column, row)) PutPixel(column, row, ChannelFrame[size_t(row) * ScreenWidth + size_t(column)]);
    } while (!ball.stopped);
    s.end = ball;
    s.flightFrames = frames;
    s.column = column;
    s.row = row;
    s.colour = GetPixel(column, row);
    if (ToExtended(ball.x) >= ToExtended(ScreenWidth))
        s.outcome = OutcomeRightEdge;
    else if (!InFrame(column, row))
        s.outcome = OutcomeOffScreen;
    else
        s.outcome = ball.inWater ? OutcomeWater : OutcomeSolid;
}

// Each thread flies through a frame of its own (BackBuffer is per thread);
// the shots are taken in small runs from a shared counter, and each result
// goes to its own record, so the results do not depend on the jobs.
static void FlyShots(std::vector<Shot>& shots, unsigned jobs) {
    constexpr size_t Run = 16;
    std::atomic<size_t> next{0};
    // A thread that cannot have its frame (a host short of memory gives each
    // thread an arena of its own) takes no shots; what is left flies here.
    auto work = [&shots, &next] {
        std::vector<uint8_t> frame;
        try {
            frame = ChannelFrame;
        } catch (const std::bad_alloc&) {
            return;
        }
        BackBuffer = frame.data();
        for (size_t first; (first = next.fetch_add(Run)) < shots.size();)
            for (size_t i = first; i < std::min(first + Run, shots.size()); i++) FlyShot(shots[i]);
        BackBuffer = nullptr;
    };
    // A host that will not start all the threads (a process limit) gets the
    // work on those it did start, or on this thread alone; it is said once.
    std::vector<std::thread> threads;
    std::string refused;
    for (unsigned j = 0; j < jobs && refused.empty(); j++) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error& e) {
            refused = ErrnoText(e.code().value());
        }
    }
    static bool told = false;
    if (!refused.empty() && !told) {
        told = true;
        std::fprintf(stderr, "splash-atlas: could start %zu of %u threads (%s); the flights run on %zu\n",
                     threads.size(), jobs, refused.c_str(), std::max<size_t>(threads.size(), 1));
    }
    for (std::thread& t : threads) t.join();
    if (next < shots.size()) {
        uint8_t* const own = BackBuffer;
        work();
        BackBuffer = own;
    }
    if (next < shots.size()) {
        Refuse("not enough memory for a frame to fly the shots in");
    }
}

// The shots of swinging frames first .. first + count - 1, k ascending, then
// power ascending.
static std::vector<Shot> ShotsOf(const std::vector<AimState>& states, uint32_t first, uint32_t count) {
    std::vector<Shot> shots(size_t(count) * PowerCount);
    for (uint32_t k = 0; k < count; k++) LaunchShots(states[first - 1 + k], first + k, &shots[size_t(k) * PowerCount]);
    // A power the power phase never reached leaves a gap; there is none today.
    std::erase_if(shots, [](const Shot& s) { return s.power == 0; });
    return shots;
}

// ---------------------------------------------------------------- table

// Writes and closes f; false with the message when not every byte arrived.
static bool WriteCsv(FILE* f, const std::string& path, const std::vector<Shot>& shots, std::string& error) {
    std::fputs("swingFrame,angle,power,flightFrames,x,y,column,row,colour,outcome\n", f);
    for (const Shot& s : shots)
        std::fprintf(f, "%u,%s,%s,%u,%s,%s,%d,%d,%u,%s\n", unsigned(s.swingFrame), ShortestReal(s.angle).c_str(),
                     ShortestReal(s.powerValue).c_str(), unsigned(s.flightFrames), ShortestReal(s.end.x).c_str(),
                     ShortestReal(s.end.y).c_str(), s.column, s.row, unsigned(s.colour), OutcomeNames[s.outcome]);
    return FinishOutput(f, path, error);
}

// ---------------------------------------------------------------- picture

struct Rgb {
    uint8_t r, g, b;
};

// Bright marks that stand apart from the channel's blues and from the red of
// the ball and the needle.
static const Rgb OutcomeColours[OutcomeCount] = {{255, 230, 60}, {255, 80, 210}, {80, 230, 255}, {225, 225, 225}};
static const Rgb CanvasColour = {24, 24, 30};
static const Rgb OutsideColour = {56, 56, 64};
static const Rgb TextColour = {240, 240, 240};
static const Rgb DimTextColour = {160, 160, 170};

// The picture at one unit a screen pixel; the PNG scales it up whole.
struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;
};
static Canvas Picture;

static void Plot(int x, int y, Rgb c) {
    if (x >= 0 && x < Picture.width && y >= 0 && y < Picture.height) Picture.pixels[size_t(y) * Picture.width + x] = c;
}

static void FillRect(int x, int y, int w, int h, Rgb c) {
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) Plot(x + i, y + j, c);
}

// Text in the machine's own 8x8 font, top-left corner at (x, y).
static void DrawText(int x, int y, const std::string& text, Rgb c) {
    const uint8_t* font = GetFont8x8();
    for (size_t n = 0; n < text.size(); n++) {
        const uint8_t* glyph = font + uint8_t(text[n]) * 8;
        for (int row = 0; row < 8; row++)
            for (int col = 0; col < 8; col++)
                if (glyph[row] & (0x80 >> col)) Plot(x + int(n) * 8 + col, y + row, c);
    }
}

static int TextWidth(const std::string& text) { return int(text.size()) * 8; }

// Layout, in screen pixels.
constexpr int Margin = 10;
constexpr int PanelTop = Margin + 8 + 10;
constexpr int Outside = 4;  // the strip beside and below the screen for stops outside it
constexpr int FrameRight = Margin + ScreenWidth + Outside;
constexpr int MapLeft = FrameRight + 16 + 24;
constexpr int MapAngleLow = -1;  // degrees at the map's left edge
constexpr int MapAngleHigh = 83;
constexpr int MapPixelsPerDegree = 3;
constexpr int MapWidth = (MapAngleHigh - MapAngleLow) * MapPixelsPerDegree;
constexpr int MapRowsPerPower = 6;
constexpr int MapTop = PanelTop + 12;
constexpr int MapHeight = PowerCount * MapRowsPerPower;
constexpr int BarTop = PanelTop + ScreenHeight + Outside + 3;
constexpr int BarHeight = 5;
constexpr int LegendTop = BarTop + BarHeight + 12;
constexpr int NotesTop = LegendTop + 2 * 14 + 6;
constexpr int CanvasWidth = MapLeft + MapWidth + Margin + 8;
constexpr int CanvasHeight = NotesTop + 4 * 12 + Margin;

// The first frame, and on it the pixel where each shot stops; the stops
// beyond the right edge and below the bottom in the strips outside.
static void DrawLandingPanel(const std::vector<uint8_t>& firstFrame, const std::vector<Shot>& shots) {
    FillRect(Margin, PanelTop, ScreenWidth + Outside, ScreenHeight + Outside, OutsideColour);
    const std::vector<uint8_t> rgb = FrameRgb(firstFrame.data(), ScreenWidth, ScreenHeight);
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) {
            const uint8_t* c = &rgb[(size_t(y) * ScreenWidth + size_t(x)) * 3];
            Plot(Margin + x, PanelTop + y, {c[0], c[1], c[2]});
        }
    for (const Shot& s : shots) {
        const int x = std::clamp(int(s.column), 0, ScreenWidth + Outside - 1);
        const int y = std::clamp(int(s.row), 0, ScreenHeight + Outside - 1);
        Plot(Margin + x, PanelTop + y, OutcomeColours[s.outcome]);
    }
    // Under it, each column in which a shot stops: in the water, else on
    // another colour, so that the reachable parts of the water show at once.
    bool water[ScreenWidth] = {}, solid[ScreenWidth] = {};
    for (const Shot& s : shots) {
        if (s.column < 0 || s.column >= ScreenWidth) continue;
        if (s.outcome == OutcomeWater) water[s.column] = true;
        if (s.outcome == OutcomeSolid) solid[s.column] = true;
    }
    for (int x = 0; x < ScreenWidth; x++)
        if (water[x] || solid[x])
            FillRect(Margin + x, BarTop, 1, BarHeight, OutcomeColours[water[x] ? OutcomeWater : OutcomeSolid]);
}

// Outcome by angle (across) and power (up). Each column shows the shot whose
// angle is nearest to the column's middle, the earlier swinging frame on a
// tie; columns farther than half a degree from every angle stay empty.
static void DrawMap(const std::vector<Shot>& shots) {
    std::vector<const Shot*> byPower[PowerCount];
    for (const Shot& s : shots) byPower[s.power - LowestPower].push_back(&s);
    FillRect(MapLeft, MapTop, MapWidth, MapHeight, OutsideColour);
    for (int p = 0; p < PowerCount; p++) {
        const int top = MapTop + (PowerCount - 1 - p) * MapRowsPerPower;
        for (int c = 0; c < MapWidth; c++) {
            const double angle = MapAngleLow + (c + 0.5) / MapPixelsPerDegree;
            const Shot* nearest = nullptr;
            double best = 0.5;
            for (const Shot* s : byPower[p]) {
                const double d = std::fabs(ToDouble(s->angle) - angle);
                if (d < best || (d == best && nearest && s->swingFrame < nearest->swingFrame)) {
                    best = d;
                    nearest = s;
                }
            }
            if (nearest) FillRect(MapLeft + c, top, 1, MapRowsPerPower, OutcomeColours[nearest->outcome]);
        }
    }
    // Axes: power up the left side, angle along the bottom.
    DrawText(MapLeft - 24, PanelTop, "power", TextColour);
    for (int p = LowestPower; p <= HighestPower; p += 4) {
        const int y = MapTop + (HighestPower - p) * MapRowsPerPower + MapRowsPerPower / 2;
        const std::string label = std::to_string(p);
        FillRect(MapLeft - 3, y, 3, 1, TextColour);
        DrawText(MapLeft - 5 - TextWidth(label), y - 3, label, TextColour);
    }
    const int axisY = MapTop + MapHeight;
    for (int a = 0; a <= 80; a += 10) {
        const int x = MapLeft + (a - MapAngleLow) * MapPixelsPerDegree;
        const std::string label = std::to_string(a);
        FillRect(x, axisY, 1, 3, TextColour);
        DrawText(x - TextWidth(label) / 2, axisY + 5, label, TextColour);
    }
    const std::string title = "angle (degrees)";
    DrawText(MapLeft + (MapWidth - TextWidth(title)) / 2, axisY + 16, title, TextColour);
}

static void DrawLegend(const std::vector<Shot>& shots) {
    int counts[OutcomeCount] = {};
    for (const Shot& s : shots) counts[s.outcome]++;
    static const char* const Labels[OutcomeCount] = {"in the water", "on another colour", "at the right edge",
                                                     "off the screen"};
    for (int o = 0; o < OutcomeCount; o++) {
        const int x = Margin + (o % 2) * 220, y = LegendTop + (o / 2) * 14;
        FillRect(x, y, 8, 8, OutcomeColours[o]);
        DrawText(x + 12, y, std::to_string(counts[o]) + " " + Labels[o], TextColour);
    }
    static const char* const Notes[] = {
        "Left: the first frame, marked where each shot stops; the bar under it shows",
        "the columns in which a shot stops in the water (else on another colour).",
        "Right: each angle of the first 256 swinging frames by power, coloured by how",
        "its shot stops.",
    };
    for (int n = 0; n < 4; n++) DrawText(Margin, NotesTop + 12 * n, Notes[n], DimTextColour);
}

static bool WritePicture(const std::string& path, int scale, const std::vector<uint8_t>& firstFrame,
                         const std::vector<Shot>& shots, std::string& error) {
    Picture = {CanvasWidth, CanvasHeight, std::vector<Rgb>(size_t(CanvasWidth) * CanvasHeight, CanvasColour)};
    DrawText(Margin, Margin, "Splash shot atlas: where each of the " + std::to_string(shots.size()) + " shots stops",
             TextColour);
    DrawLandingPanel(firstFrame, shots);
    DrawMap(shots);
    DrawLegend(shots);
    const int w = Picture.width * scale, h = Picture.height * scale;
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const Rgb c = Picture.pixels[size_t(y / scale) * Picture.width + size_t(x / scale)];
            uint8_t* out = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            out[0] = c.r, out[1] = c.g, out[2] = c.b;
        }
    return WriteRgbPng(path, w, h, rgb.data(), error);
}

// ---------------------------------------------------------------- later cycles

static std::string ShortestDouble(double d) {
    char text[32];
    return std::string(text, size_t(std::to_chars(text, text + sizeof text, d).ptr - text));
}

// How the angles and the shots of later swing cycles differ from the first's.
static void ReportCycles(const std::vector<AimState>& states, const std::vector<Shot>& first, uint32_t cycles,
                         unsigned jobs) {
    // The angle of swinging frame k is the one stored once its call has swung it.
    double low = ToDouble(states[1].angle), high = low;
    for (uint32_t k = 1; k <= SwingFramesPerCycle; k++) {
        const double a = ToDouble(states[k].angle);
        low = std::min(low, a), high = std::max(high, a);
    }
    std::printf("cycle 1: swinging frames 1-%u, angles %s to %s degrees\n", unsigned(SwingFramesPerCycle),
                ShortestDouble(low).c_str(), ShortestDouble(high).c_str());
    for (uint32_t m = 2; m <= cycles; m++) {
        const uint32_t base = (m - 1) * SwingFramesPerCycle;
        std::vector<Shot> shots = ShotsOf(states, base + 1, SwingFramesPerCycle);
        FlyShots(shots, jobs);
        int anglesDiffer = 0;
        double most = 0;
        for (uint32_t k = 1; k <= SwingFramesPerCycle; k++) {
            const Real48 a = states[k].angle, b = states[base + k].angle;
            if (std::memcmp(a.bytes, b.bytes, sizeof a.bytes) != 0) anglesDiffer++;
            most = std::max(most, std::fabs(ToDouble(b) - ToDouble(a)));
        }
        int moved = 0, otherPixel = 0, otherOutcome = 0;
        // Both tables hold the same powers for each frame, in the same order.
        for (size_t i = 0; i < std::min(shots.size(), first.size()); i++) {
            const Shot& a = first[i];
            const Shot& b = shots[i];
            if (std::memcmp(&a.end.x, &b.end.x, sizeof a.end.x) || std::memcmp(&a.end.y, &b.end.y, sizeof a.end.y) ||
                a.flightFrames != b.flightFrames)
                moved++;
            if (a.column != b.column || a.row != b.row) otherPixel++;
            if (a.outcome != b.outcome || a.colour != b.colour) otherOutcome++;
        }
        std::printf(
            "cycle %u: swinging frames %u-%u: %d of %u angles differ from cycle 1, by at most %s degrees; "
            "of %zu shots %d stop elsewhere or later, %d in another pixel, %d with another outcome or colour\n",
            unsigned(m), unsigned(base + 1), unsigned(base + SwingFramesPerCycle), anglesDiffer,
            unsigned(SwingFramesPerCycle), ShortestDouble(most).c_str(), shots.size(), moved, otherPixel, otherOutcome);
    }
}

// ---------------------------------------------------------------- main

static double MillisecondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

int main(int argc, char** argv) {
    std::string dataDir, pngPath, csvPath;
    int scale = 2;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    uint32_t cycles = 1;
    bool stats = false;
    CLI::App app;
    CommandLineStart(app, "splash-atlas", "Every shot the game allows, flown at once: a table and a picture.");
    AddDataOption(app, dataDir);
    AddPath(app, "--png", pngPath, "FILE", "the atlas as a picture");
    AddPath(app, "--csv", csvPath, "FILE", "every shot, one line each");
    AddNumber(app, "--scale", scale, 1, 16, "K", "each pixel of the picture K x K (default 2)");
    AddNumber(app, "--jobs", jobs, 1, 1024, "N", "fly the shots in N threads (default: one per processor)");
    AddNumber(app, "--cycles", cycles, 1, 1000, "N", "also how the angles of N - 1 later swings differ");
    app.add_flag("--stats", stats, "the times taken, on standard error");
    CommandLineParse(app, argc, argv);

    const std::string cwd = CurrentFolder();
    // "-" is a file here, not the standard output: it stays in this folder.
    for (std::string* path : {&pngPath, &csvPath}) {
        *path = *path == "-" ? cwd + "/-" : AbsolutePath(*path, cwd);
        if (!path->empty()) CheckOutputFile(*path);
    }
    EnterDataFolder(dataDir);

    const auto start = std::chrono::steady_clock::now();
    // The game's own start-up: a data file it refuses ends the atlas with the
    // game's message and exit code.
    RandomSeedFixed = true;
    ProgramName = "splash-atlas";
    StartGame();
    // Opened only now, so that a refused data file leaves no table behind.
    FILE* csv = nullptr;
    if (std::string error; !csvPath.empty() && !(csv = CreateOutput(csvPath, error))) Refuse(error);
    const AimState atStart = SaveAim();
    RunFrame();  // the first frame, for the picture: channel, needle, status line
    const std::vector<uint8_t> firstFrame(VideoMemory, VideoMemory + ScreenBytes);
    ClearBuffer();
    DrawImage(0, 165, 1);
    ChannelFrame.assign(BackBuffer, BackBuffer + ScreenBytes);

    const std::vector<AimState> states = SwingStates(atStart, cycles * SwingFramesPerCycle + 1);
    std::vector<Shot> shots = ShotsOf(states, 1, SwingFramesPerCycle);
    const double aimMs = MillisecondsSince(start);
    const auto flightStart = std::chrono::steady_clock::now();
    FlyShots(shots, jobs);
    const double flightMs = MillisecondsSince(flightStart);

    std::string error;
    if (csv && !WriteCsv(csv, csvPath, shots, error)) OutputFailed(error);
    if (!pngPath.empty() && !WritePicture(pngPath, scale, firstFrame, shots, error)) OutputFailed(error);
    int counts[OutcomeCount] = {};
    for (const Shot& s : shots) counts[s.outcome]++;
    std::printf("%zu shots: %d water, %d solid, %d right-edge, %d off-screen\n", shots.size(), counts[OutcomeWater],
                counts[OutcomeSolid], counts[OutcomeRightEdge], counts[OutcomeOffScreen]);
    if (cycles > 1) ReportCycles(states, shots, cycles, jobs);
    if (stats)
        std::fprintf(stderr,
                     "splash-atlas: %zu shots, %u jobs: start-up and aiming %.2f ms, flights %.2f ms, all %.2f ms\n",
                     shots.size(), jobs, aimMs, flightMs, MillisecondsSince(start));
    FinishStandardOutput();
    return 0;
}
