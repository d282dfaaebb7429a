// splash-atlas - every shot the game allows, flown at once: a table and a picture.
//
//   splash-atlas --data data --csv atlas.csv --png atlas.png --scale 2
//   splash-atlas --data data --cycles 4      (how the angles of later swings differ)
//
// How a shot is taken and flown: programs/atlas_shots.cpp.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "files/cmdline.h"
#include "files/hostfile.h"
#include "files/outfile.h"
#include "files/pngfile.h"
#include "game/game.h"
#include "game/state.h"
#include "host/convert.h"
#include "host/headless.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "programs/atlas_shots.h"
#include "programs/atlas_threads.h"
#include "programs/startup.h"
#include "screen/display.h"
#include "screen/image.h"

// ---------------------------------------------------------------- flights

// ---------------------------------------------------------------- table

// Writes out and puts it in place; false with the message when not every
// byte arrived (the old table then stays).
static bool WriteCsv(OutputFile& out, const std::vector<Shot>& shots, std::string& error) {
    FILE* f = out.file;
    std::fputs(CsvHeader, f);
    for (const Shot& s : shots) std::fputs(CsvRow(s).c_str(), f);
    return OutputCommit(out, error);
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

// Text in the machine's own 8x8 font, top-left corner at (x, y), in RGB (the
// game's DrawText writes palette indices into the back buffer).
static void PlotText(int x, int y, const std::string& text, Rgb c) {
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
    PlotText(MapLeft - 24, PanelTop, "power", TextColour);
    for (int p = LowestPower; p <= HighestPower; p += 4) {
        const int y = MapTop + (HighestPower - p) * MapRowsPerPower + MapRowsPerPower / 2;
        const std::string label = std::to_string(p);
        FillRect(MapLeft - 3, y, 3, 1, TextColour);
        PlotText(MapLeft - 5 - TextWidth(label), y - 3, label, TextColour);
    }
    const int axisY = MapTop + MapHeight;
    for (int a = 0; a <= 80; a += 10) {
        const int x = MapLeft + (a - MapAngleLow) * MapPixelsPerDegree;
        const std::string label = std::to_string(a);
        FillRect(x, axisY, 1, 3, TextColour);
        PlotText(x - TextWidth(label) / 2, axisY + 5, label, TextColour);
    }
    const std::string title = "angle (degrees)";
    PlotText(MapLeft + (MapWidth - TextWidth(title)) / 2, axisY + 16, title, TextColour);
}

static void DrawLegend(const std::vector<Shot>& shots) {
    int counts[OutcomeCount] = {};
    for (const Shot& s : shots) counts[s.outcome]++;
    static const char* const Labels[OutcomeCount] = {"in the water", "on another colour", "at the right edge",
                                                     "off the screen"};
    for (int o = 0; o < OutcomeCount; o++) {
        const int x = Margin + (o % 2) * 220, y = LegendTop + (o / 2) * 14;
        FillRect(x, y, 8, 8, OutcomeColours[o]);
        PlotText(x + 12, y, std::to_string(counts[o]) + " " + Labels[o], TextColour);
    }
    static const char* const Notes[] = {
        "Left: the first frame, marked where each shot stops; the bar under it shows",
        "the columns in which a shot stops in the water (else on another colour).",
        "Right: each angle of the first 256 swinging frames by power, coloured by how",
        "its shot stops.",
    };
    for (int n = 0; n < 4; n++) PlotText(Margin, NotesTop + 12 * n, Notes[n], DimTextColour);
}

static bool WritePicture(const std::string& path, int scale, const std::vector<uint8_t>& firstFrame,
                         const std::vector<Shot>& shots, std::string& error) {
    Picture = {CanvasWidth, CanvasHeight, std::vector<Rgb>(size_t(CanvasWidth) * CanvasHeight, CanvasColour)};
    PlotText(Margin, Margin, "Splash shot atlas: where each of the " + std::to_string(shots.size()) + " shots stops",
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

// The shortest text that reads back as d (std::to_chars; the trace's digits
// are ShortestDouble's, arith/shortest.h).
static std::string DoubleText(double d) {
    char text[32];
    return std::string(text, size_t(std::to_chars(text, text + sizeof text, d).ptr - text));
}

// How the angles and the shots of later swing cycles differ from the first's.
static void ReportCycles(FILE* out, const std::vector<AimState>& states, const std::vector<Shot>& first,
                         uint32_t cycles, unsigned jobs) {
    // The angle of swinging frame k is the one stored once its call has swung it.
    double low = ToDouble(states[1].angle), high = low;
    for (uint32_t k = 1; k <= SwingFramesPerCycle; k++) {
        const double a = ToDouble(states[k].angle);
        low = std::min(low, a), high = std::max(high, a);
    }
    std::fprintf(out, "cycle 1: swinging frames 1-%u, angles %s to %s degrees\n", unsigned(SwingFramesPerCycle),
                 DoubleText(low).c_str(), DoubleText(high).c_str());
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
        std::fprintf(
            out,
            "cycle %u: swinging frames %u-%u: %d of %u angles differ from cycle 1, by at most %s degrees; "
            "of %zu shots %d stop elsewhere or later, %d in another pixel, %d with another outcome or colour\n",
            unsigned(m), unsigned(base + 1), unsigned(base + SwingFramesPerCycle), anglesDiffer,
            unsigned(SwingFramesPerCycle), DoubleText(most).c_str(), shots.size(), moved, otherPixel, otherOutcome);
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
    OptionManual(app.get_option("--data"),
                 "Files the game would refuse stop the atlas with the game's own message and exit code.");
    OptionManual(AddOutputOption(app, "--csv", csvPath, "every shot, one line each"),
                 "After a line of column names (swingFrame, angle, power, flightFrames, x, y, column, row, "
                 "colour, outcome): the swinging frame in which the angle is fixed, the angle in degrees, the power, "
                 "the ball's steps "
                 "from the frame after the launch to the one in which it stops, its stored position then, its pixel "
                 "and the colour it met there (255 outside the screen), and how the flight ends (`water`, `solid`, "
                 "`right-edge` or `off-screen`). Reals are the shortest decimal that reads back to the same double, "
                 "as in the trace.");
    OptionManual(AddOutputOption(app, "--png", pngPath, "the atlas as a picture"),
                 "The first frame with the pixel where each shot stops, coloured by how it ends, and under it each "
                 "column where shots stop.");
    AddScaleOption(app, scale, 2, "the picture");
    OptionManual(
        AddNumber(app, "--jobs", jobs, 1, 1024, "N", "fly the shots in N threads (default: one per processor)"),
        "The atlas is the same for every N.");
    OptionManual(AddNumber(app, "--cycles", cycles, 1, 1000, "N",
                           "also fly the shots of the next N - 1 swing cycles and say how they differ from the first"),
                 "How their angles differ, and how many of their shots stop elsewhere or later, in another pixel or "
                 "with another outcome.");
    AddStatsOption(app, stats, "the times of the start-up and aiming, of the flights and of all");
    CommandLineParse(app, argc, argv);
    CheckStandardOutput({{"--csv", &csvPath}, {"--png", &pngPath}});

    const std::string cwd = CurrentFolder();
    for (std::string* path : {&pngPath, &csvPath}) {
        *path = AbsolutePath(*path, cwd);
        if (!path->empty()) CheckOutputFile(*path);
    }
    // The summary goes where no table or picture does.
    FILE* summary = csvPath == "-" || pngPath == "-" ? stderr : stdout;
    EnterDataFolder(dataDir);

    const auto start = std::chrono::steady_clock::now();
    // The game's own start-up: a data file it refuses ends the atlas with the
    // game's message and exit code.
    RandomSeedFixed = true;
    StartGame();
    // Opened beside its target; renamed over it when the table is whole.
    OutputFile csv{};
    if (std::string error; !csvPath.empty() && !OutputOpen(csv, csvPath, error)) Refuse(error);
    AtlasPrepare(cycles * SwingFramesPerCycle);
    const std::vector<uint8_t>& firstFrame = AtlasFirstFrame;
    const std::vector<AimState>& states = AtlasSwings;
    std::vector<Shot> shots = ShotsOf(states, 1, SwingFramesPerCycle);
    const double aimMs = MillisecondsSince(start);
    const auto flightStart = std::chrono::steady_clock::now();
    FlyShots(shots, jobs);
    const double flightMs = MillisecondsSince(flightStart);

    std::string error;
    if (csv.file && !WriteCsv(csv, shots, error)) OutputFailed(error);
    if (!pngPath.empty() && !WritePicture(pngPath, scale, firstFrame, shots, error)) OutputFailed(error);
    int counts[OutcomeCount] = {};
    for (const Shot& s : shots) counts[s.outcome]++;
    std::fprintf(summary, "%zu shots: %d water, %d solid, %d right-edge, %d off-screen\n", shots.size(),
                 counts[OutcomeWater], counts[OutcomeSolid], counts[OutcomeRightEdge], counts[OutcomeOffScreen]);
    if (cycles > 1) ReportCycles(summary, states, shots, cycles, jobs);
    if (stats)
        std::fprintf(stderr,
                     "splash-atlas: %zu shots, %u jobs: start-up and aiming %.2f ms, flights %.2f ms, all %.2f ms\n",
                     shots.size(), jobs, aimMs, flightMs, MillisecondsSince(start));
    FinishStandardOutput();
    return 0;
}
