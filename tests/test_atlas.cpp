// splash-atlas against the game itself: each sampled row of the table must be
// what splash-headless shows when its two keys are pressed in those frames.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run.h"
#include "tests/support/trace.h"

namespace {

RunResult RunAtlas(const std::vector<std::string>& args, const std::string& cwd = "") {
    std::vector<std::string> argv{SPLASH_ATLAS};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, cwd);
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

struct Row {
    int swingFrame;
    std::string angle, power;
    int flightFrames;
    std::string x, y;
    int column, row, colour;
    std::string outcome;
};

std::vector<Row> ReadAtlas(const std::string& path) {
    std::vector<std::string> lines = SplitLines(ReadFileText(path));
    EXPECT_EQ(lines.at(0), "swingFrame,angle,power,flightFrames,x,y,column,row,colour,outcome");
    std::vector<Row> rows;
    for (size_t i = 1; i < lines.size(); i++) {
        std::vector<std::string> f = SplitFields(lines[i]);
        EXPECT_EQ(f.size(), 10u) << lines[i];
        if (f.size() != 10) continue;
        rows.push_back({std::stoi(f[0]), f[1], f[2], std::stoi(f[3]), f[4], f[5], std::stoi(f[6]), std::stoi(f[7]),
                        std::stoi(f[8]), f[9]});
    }
    return rows;
}

// A picture file as the test reads it, independently of the game's loader:
// an SCX picture drawn at (0, 165).
struct Channel {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Channel ReadScx(const std::string& path) {
    std::vector<uint8_t> file = ReadFileBytes(path);
    Channel c;
    c.width = file.at(4) | file.at(5) << 8;
    c.height = file.at(6) | file.at(7) << 8;
    c.pixels.assign(file.begin() + 778, file.begin() + 778 + c.width * c.height);
    return c;
}

// The colour under a pixel of a flight frame: the channel where it is drawn,
// empty elsewhere on the screen and above it, solid (255) outside otherwise.
int ColourAt(const Channel& c, int column, int row) {
    if (column < 0 || column >= 320 || row >= 200) return 255;
    if (row < 165 || column >= c.width || row - 165 >= c.height) return 0;
    return c.pixels[size_t(row - 165) * c.width + column];
}

// Frames from the angle's key to the power's: the power is 21 in the frame of
// the angle's key, then climbs to 30 and falls to 2; each power is taken the
// first time it comes after that frame.
int KeyGap(int power) { return power >= 22 ? power - 21 : 39 - power; }

// A real of the table is the trace's to the bit (the two write the same
// shortest decimals).
std::string Bits(const std::string& decimal) {
    char* end = nullptr;
    const double v = std::strtod(decimal.c_str(), &end);
    EXPECT_TRUE(!decimal.empty() && *end == '\0') << "not a number: '" << decimal << "'";
    return HexDouble(v);
}

// Rows spread over the table, with the first, middle and last row of every
// outcome, so that each way of stopping is checked.
std::vector<size_t> SampleRows(const std::vector<Row>& rows, size_t spread) {
    std::set<size_t> picked;
    for (size_t i = 0; i < spread; i++) picked.insert((i * 7919 + 13) % rows.size());
    std::map<std::string, std::vector<size_t>> byOutcome;
    for (size_t i = 0; i < rows.size(); i++) byOutcome[rows[i].outcome].push_back(i);
    for (auto& [outcome, list] : byOutcome)
        for (size_t i : {list.front(), list[list.size() / 2], list.back()}) picked.insert(i);
    return {picked.begin(), picked.end()};
}

// Flies every sampled shot in splash-headless and compares.
void CheckAgainstHeadless(const std::string& dir, const Channel& channel, const std::vector<std::string>& outcomes) {
    RunResult atlas = RunAtlas({"--data", dir, "--csv", dir + "/atlas.csv"});
    ASSERT_EQ(atlas.exitCode, 0) << atlas.err;
    std::vector<Row> rows = ReadAtlas(dir + "/atlas.csv");
    ASSERT_EQ(rows.size(), 256u * 29u);
    std::set<std::string> seen;
    for (const Row& r : rows) seen.insert(r.outcome);
    for (const std::string& o : outcomes) EXPECT_TRUE(seen.count(o)) << "no shot ends " << o;

    const std::vector<size_t> sample = SampleRows(rows, 44);
    ASSERT_GE(sample.size(), 50u);
    for (size_t i : sample) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i + 2) + ": frame " + std::to_string(r.swingFrame) + ", power " + r.power);
        const int launch = r.swingFrame + KeyGap(std::stoi(r.power));
        const int last = launch + r.flightFrames;
        RunResult run =
            RunHeadless({"--data", dir, "--frames", std::to_string(last), "--keys",
                         std::to_string(r.swingFrame) + ":space," + std::to_string(launch) + ":space", "--trace", "-"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> lines = SplitLines(run.out);
        ASSERT_EQ(lines.size(), size_t(last));
        // Fired in the launch frame with the row's angle and power ...
        const TraceFrame fired = ParseTraceLine(lines[launch - 1]);
        const TraceFrame flying = ParseTraceLine(lines[last - 2]);
        const TraceFrame stop = ParseTraceLine(lines[last - 1]);
        ASSERT_EQ(fired.particles.size(), 21u);
        ASSERT_EQ(flying.particles.size(), 21u);
        ASSERT_EQ(stop.particles.size(), 21u);
        EXPECT_EQ(HexDouble(fired.angle), Bits(r.angle));
        EXPECT_EQ(HexDouble(fired.power), Bits(r.power));
        EXPECT_FALSE(fired.angleLocked || fired.powerLocked);
        EXPECT_EQ(fired.particles[0][Stopped], 0);
        // ... in flight until the row's last frame, and stopped there.
        EXPECT_EQ(flying.particles[0][Stopped], 0);
        EXPECT_EQ(stop.particles[0][Stopped], 1);
        EXPECT_EQ(HexDouble(stop.particles[0][X]), Bits(r.x));
        EXPECT_EQ(HexDouble(stop.particles[0][Y]), Bits(r.y));
        // The splash clears the ball's inWater in its frame; its droplets show
        // it (this is the game's first shot: before it they are colour 0).
        EXPECT_EQ(stop.particles[1][Colour], r.outcome == "water" ? 165 : 0);
        const double x = std::strtod(r.x.c_str(), nullptr), y = std::strtod(r.y.c_str(), nullptr);
        EXPECT_EQ(r.column, int(std::trunc(x)));
        EXPECT_EQ(r.row, int(std::trunc(y)));
        EXPECT_EQ(r.colour, ColourAt(channel, r.column, r.row));
        const std::string outcome = x >= 320                                    ? "right-edge"
                                    : r.column < 0 || r.row >= 200              ? "off-screen"
                                    : ColourAt(channel, r.column, r.row) == 164 ? "water"
                                                                                : "solid";
        EXPECT_EQ(r.outcome, outcome);
    }
}

TEST(Atlas, SampledShotsOfTheDefaultDataAreWhatTheGamePlays) {
    TempDir dir;
    CopyDefaultData(dir.path);
    CheckAgainstHeadless(dir.path, ReadScx(dir / "kanal.scx"), {"water", "solid", "right-edge"});
}

// A channel narrower than the screen, with water pockets between solids of
// several colours (the ball's own 4 and 255 among them), foam over one pocket
// and a gap in the ground, so that balls also fall off the bottom.
Channel PocketChannel() {
    Channel c;
    c.width = 200;
    c.height = 35;
    c.pixels.assign(size_t(c.width) * c.height, 0);
    auto fill = [&](int x0, int x1, int y0, int y1, uint8_t colour) {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) c.pixels[size_t(y) * c.width + x] = colour;
    };
    fill(0, 19, 0, 34, 50);      // the bank under the launch point
    fill(20, 39, 20, 34, 60);    // low ground
    fill(40, 69, 5, 34, 164);    // a deep pocket
    fill(70, 79, 0, 34, 4);      // a pillar in the ball's colour
    fill(80, 119, 18, 19, 165);  // foam over ...
    fill(80, 119, 20, 34, 164);  // ... a low pocket
    fill(120, 129, 2, 34, 255);  // a wall of the colour outside the screen
    fill(130, 169, 3, 34, 164);  // a pocket with a block floating in it
    fill(145, 150, 0, 2, 90);
    fill(170, 199, 25, 34, 60);  // ground with a gap
    fill(185, 189, 25, 34, 0);
    return c;
}

TEST(Atlas, SampledShotsOfAPictureWithPocketsAreWhatTheGamePlays) {
    TempDir dir;
    WriteTestData(dir.path);
    const Channel c = PocketChannel();
    WriteFile(dir / "kanal.scx", MakeScx(uint16_t(c.width), uint16_t(c.height), c.pixels));
    CheckAgainstHeadless(dir.path, c, {"water", "solid", "right-edge", "off-screen"});
}

TEST(Atlas, TheNumberOfJobsChangesNothing) {
    TempDir dir;
    std::vector<std::string> out;
    for (const char* jobs : {"1", "15"}) {
        const std::string csv = dir / (std::string("a") + jobs + ".csv"),
                          png = dir / (std::string("a") + jobs + ".png");
        RunResult r = RunAtlas({"--data", SourcePath("data"), "--jobs", jobs, "--csv", csv, "--png", png});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        out.push_back(r.out);
    }
    EXPECT_EQ(out[0], out[1]);
    EXPECT_TRUE(ReadFileBytes(dir / "a1.csv") == ReadFileBytes(dir / "a15.csv"));
    EXPECT_TRUE(ReadFileBytes(dir / "a1.png") == ReadFileBytes(dir / "a15.png"));
}

// "-" is the standard output, for the table or the picture: the same bytes
// as the file, and the summary moves to standard error.
TEST(Atlas, DashIsTheStandardOutput) {
    TempDir dir;
    for (const char* option : {"--csv", "--png"}) {
        SCOPED_TRACE(option);
        const std::string file = dir / "atlas";
        const RunResult toFile = RunAtlas({"--data", SourcePath("data"), option, file});
        ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
        const RunResult toStdout = RunAtlas({"--data", SourcePath("data"), option, "-"}, dir.path);
        ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
        EXPECT_TRUE(toStdout.out == ReadFileText(file));
        EXPECT_EQ(toStdout.err, toFile.out);
        EXPECT_FALSE(std::filesystem::exists(dir / "-"));
    }
}

// The later cycles' report against the angles that splash-headless swings
// through without a key.
TEST(Atlas, LaterCyclesAreReportedAsTheSwingRuns) {
    RunResult atlas = RunAtlas({"--data", SourcePath("data"), "--cycles", "3"});
    ASSERT_EQ(atlas.exitCode, 0) << atlas.err;
    RunResult run = RunHeadless({"--data", SourcePath("data"), "--frames", "768", "--trace", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<double> angle;
    for (const std::string& line : SplitLines(run.out)) angle.push_back(ParseTraceLine(line).angle);
    ASSERT_EQ(angle.size(), 768u);
    const std::vector<std::string> report = SplitLines(atlas.out);
    ASSERT_EQ(report.size(), 4u) << atlas.out;
    const auto [low, high] = std::minmax_element(angle.begin(), angle.begin() + 256);
    EXPECT_EQ(report[1].find("cycle 1: swinging frames 1-256, angles "), 0u) << report[1];
    EXPECT_DOUBLE_EQ(std::strtod(report[1].c_str() + report[1].find("angles ") + 7, nullptr), *low);
    EXPECT_DOUBLE_EQ(std::strtod(report[1].c_str() + report[1].find(" to ") + 4, nullptr), *high);
    for (int m = 2; m <= 3; m++) {
        int differ = 0;
        double most = 0;
        for (int k = 0; k < 256; k++) {
            const double d = std::fabs(angle[size_t((m - 1) * 256 + k)] - angle[size_t(k)]);
            differ += d != 0;
            most = std::max(most, d);
        }
        const std::string& line = report[size_t(m)];
        const std::string head = "cycle " + std::to_string(m) + ": swinging frames " +
                                 std::to_string((m - 1) * 256 + 1) + "-" + std::to_string(m * 256) + ": " +
                                 std::to_string(differ) + " of 256 angles differ from cycle 1, by at most ";
        ASSERT_EQ(line.find(head), 0u) << line << "\nwant: " << head;
        EXPECT_EQ(std::strtod(line.c_str() + head.size(), nullptr), most) << line;
    }
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    width = int(image.width), height = int(image.height);
    rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST(Atlas, ThePictureScalesByWholePixels) {
    TempDir dir;
    for (const char* scale : {"1", "3"}) {
        RunResult r =
            RunAtlas({"--data", SourcePath("data"), "--scale", scale, "--png", dir / (std::string(scale) + ".png")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    int w1, h1, w3, h3;
    std::vector<uint8_t> one, three;
    ASSERT_TRUE(ReadPng(dir / "1.png", w1, h1, one));
    ASSERT_TRUE(ReadPng(dir / "3.png", w3, h3, three));
    ASSERT_EQ(w3, 3 * w1);
    ASSERT_EQ(h3, 3 * h1);
    // The first frame is there: the picture holds more colours than the marks.
    std::set<uint32_t> colours;
    for (int y = 0; y < h3; y++)
        for (int x = 0; x < w3; x++) {
            const uint8_t* a = &three[(size_t(y) * w3 + x) * 3];
            const uint8_t* b = &one[(size_t(y / 3) * w1 + x / 3) * 3];
            ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << x << "," << y;
            colours.insert(uint32_t(a[0]) << 16 | a[1] << 8 | a[2]);
        }
    EXPECT_GT(colours.size(), 20u);
}

TEST(Atlas, BadOptionsAreAOneLineUsageErrorWithCode2) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--jobs", "0"},
        {"--jobs", "x"},
        {"--jobs"},
        {"--scale", "0"},
        {"--scale", "17"},
        {"--cycles", "0"},
        {"--cycles", "-1"},
        {"--data", dir / "none"},
        {"--data", SourcePath("data"), "--csv", dir / "none/a.csv"},
        {"--data", SourcePath("data"), "--csv", "-", "--png", "-"},
    };
    for (const auto& args : cases) {
        RunResult r = RunAtlas(args);
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        EXPECT_EQ(r.exitCode, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(SplitLines(r.err).size(), 1u) << shown << r.err;
        EXPECT_EQ(r.err.rfind("splash-atlas: ", 0), 0u) << r.err;
    }
}

// What the game refuses stops the atlas with the game's own words and code.
TEST(Atlas, RefusedDataStopsItAsItStopsTheGame) {
    struct Case {
        const char* what;
        const char* file;
        std::vector<uint8_t> bytes;  // empty: the file is missing
        int code;
    };
    std::vector<uint8_t> bmp4(1078, 0);
    bmp4[0] = 'B', bmp4[1] = 'M', bmp4[28] = 4;  // 4 bits per pixel
    const std::vector<Case> cases = {
        {"no channel", "kanal.scx", {}, 2},
        {"a 4-bit BMP", "kanal.scx", bmp4, 1},
        {"a short palette", "gfx2.pal", std::vector<uint8_t>(100, 7), 100},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteTestData(dir.path);
        std::remove((dir / c.file).c_str());
        if (!c.bytes.empty()) WriteFile(dir / c.file, c.bytes);
        RunResult game = RunHeadless({"--data", dir.path, "--frames", "1"});
        RunResult atlas = RunAtlas({"--data", dir.path, "--csv", dir / "a.csv", "--png", dir / "a.png"});
        EXPECT_EQ(game.exitCode, c.code) << c.what << game.err;
        EXPECT_EQ(atlas.exitCode, game.exitCode) << c.what;
        EXPECT_EQ(atlas.out, game.out) << c.what;
        // The same lines on the file at fault, under the atlas's own name.
        std::string err = game.err;
        for (size_t at; (at = err.find("splash-headless:")) != std::string::npos;) err.replace(at, 15, "splash-atlas");
        EXPECT_EQ(atlas.err, err) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "a.csv")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "a.png")) << c.what;
    }
}

}  // namespace
