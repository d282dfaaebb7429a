// A whole shot through splash-headless: the angle locked at the top of the
// swing, the power at 30, a flight above the top edge and back, the stop,
// and aiming again in the next frame.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/run.h"
#include "tests/support/trace.h"

namespace {

struct ShotCase {
    const char* what;
    bool emptyChannel;  // a channel picture with nothing in it
};

struct Shot : testing::TestWithParam<ShotCase> {};

TEST_P(Shot, FliesAboveTheTopComesBackStopsAndAimsAgain) {
    TempDir dir;
    WriteTestData(dir.path);
    if (GetParam().emptyChannel) WriteFile(dir / "kanal.scx", MakeScx(320, 35, std::vector<uint8_t>(320 * 35, 0)));
    // The swing tops out in its 26th frame; from 21 there the power is 30
    // nine frames later.
    RunResult r = RunHeadless({"--data", dir.path, "--frames", "700", "--keys", "26:space,35:space", "--trace", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<TraceFrame> frames;
    for (const std::string& line : SplitLines(r.out)) frames.push_back(ParseTraceLine(line));
    ASSERT_EQ(frames.size(), 700u);
    for (const TraceFrame& t : frames) ASSERT_EQ(t.particles.size(), 21u) << "frame " << t.frame;
    auto at = [&](int f) -> const TraceFrame& { return frames[size_t(f - 1)]; };

    EXPECT_NEAR(at(26).angle, 81.4587, 5e-5);
    EXPECT_EQ(at(26).angleLocked, 1);
    EXPECT_EQ(at(26).power, 21);
    EXPECT_EQ(at(34).particles[0][Stopped], 1) << "still aiming at power 29";
    const TraceFrame& launch = at(35);
    EXPECT_EQ(launch.power, 30);
    EXPECT_EQ(launch.angleLocked, 0);
    EXPECT_EQ(launch.powerLocked, 0);
    EXPECT_EQ(launch.particles[0][Stopped], 0);
    EXPECT_EQ(launch.particles[0][X], 5);
    EXPECT_EQ(launch.particles[0][Y], 164);
    EXPECT_EQ(launch.particles[0][Colour], 4);
    EXPECT_NEAR(std::hypot(launch.particles[0][Vx], launch.particles[0][Vy]), 6.0, 1e-10);

    // The flight, one step per frame from the next frame on.
    int stop = 0;
    double highest = 1e9;
    bool above = false, backInFrame = false;
    for (int f = 36; f <= 700 && stop == 0; f++) {
        const TraceFrame& t = at(f);
        const TraceFrame& before = at(f - 1);
        EXPECT_EQ(t.particles[0][Vx], launch.particles[0][Vx]) << "frame " << f;
        EXPECT_NEAR(t.particles[0][Vy] - before.particles[0][Vy], 0.0981 / 4, 1e-9) << "frame " << f;
        EXPECT_NEAR(t.particles[0][X] - before.particles[0][X], launch.particles[0][Vx] / 4, 1e-9) << "frame " << f;
        EXPECT_EQ(t.angle, launch.angle);
        EXPECT_EQ(t.swing, launch.swing);
        highest = std::min(highest, t.particles[0][Y]);
        if (t.particles[0][Y] < 0) above = true;
        if (above && t.particles[0][Y] >= 0) backInFrame = true;
        if (t.particles[0][Stopped] == 1) stop = f;
    }
    EXPECT_TRUE(above) << "the ball should leave by the top";
    EXPECT_TRUE(backInFrame) << "and come back";
    EXPECT_GT(highest, -16.0);  // its peak about 15 rows above row 0
    EXPECT_LT(highest, -14.0);
    ASSERT_NE(stop, 0) << "the ball never stopped";
    // It comes down below the launch point onto the channel or past the
    // bottom edge, whichever the picture gives.
    EXPECT_GT(at(stop).particles[0][Y], 164);
    if (GetParam().emptyChannel) {
        // Nothing to land on: it stops below the bottom edge, not in water.
        EXPECT_GE(at(stop).particles[0][Y], 200);
        EXPECT_EQ(at(stop).particles[0][InWater], 0);
    }

    // Aiming resumes in the next frame, the swing going on from where it was.
    for (int f = stop + 1; f <= stop + 3; f++) {
        const TraceFrame& t = at(f);
        SCOPED_TRACE(f);
        EXPECT_EQ(t.particles[0][Stopped], 1);
        EXPECT_EQ(t.particles[0][X], at(stop).particles[0][X]);
        EXPECT_EQ(t.particles[0][Y], at(stop).particles[0][Y]);
        EXPECT_EQ(t.angleLocked, 0);
        EXPECT_EQ(t.swing, (launch.swing + 5 * (f - stop)) % 256);
        EXPECT_NE(t.angle, at(f - 1).angle);
        EXPECT_EQ(t.power, 20);
    }
}

// The README's screenshot run, to the last bit: the ball at its launch and
// where it lands in the water, and four droplets in the last frame. When the
// arithmetic changes on purpose, the failure prints the new table to paste.
TEST(ShotValues, TheScreenshotRunIsExactToTheLastBit) {
    struct Value {
        int frame, particle, field;  // field: X, Y, Vx, Vy
        const char* hex;
    };
    const Value table[] = {
        // clang-format off
        {16, 0, Vx, "0x1.089d95ad4ep+2"}, {16, 0, Vy, "-0x1.67e1903064p+1"},
        {262, 0, X, "0x1.03476dd47p+8"}, {262, 0, Y, "0x1.62b9487478p+7"},
        {262, 0, Vx, "0x1.089d95ad4ep+2"}, {262, 0, Vy, "0x1.9c5cb22ac4p+1"},
        {266, 1, X, "0x1.03819abe7ep+8"}, {266, 1, Y, "0x1.5b7d6773fep+7"},
        {266, 1, Vx, "0x1.7452a6cf1ep-3"}, {266, 1, Vy, "-0x1.2c18ee128cp+1"},
        {266, 7, X, "0x1.034f1e15ep+8"}, {266, 7, Y, "0x1.5c2dd071b8p+7"},
        {266, 7, Vx, "0x1.89a6b0085ep-6"}, {266, 7, Vy, "-0x1.08d0bb54p+1"},
        {266, 14, X, "0x1.02f64b4d66p+8"}, {266, 14, Y, "0x1.5c5a40a552p+7"},
        {266, 14, Vx, "-0x1.03a1b01056p-2"}, {266, 14, Vy, "-0x1.ffdafb9d46p+0"},
        {266, 20, X, "0x1.0389e83aacp+8"}, {266, 20, Y, "0x1.5b7e463cacp+7"},
        {266, 20, Vx, "0x1.a975c17f62p-3"}, {266, 20, Vy, "-0x1.2bec5f8966p+1"},
        // clang-format on
    };
    RunResult r = RunHeadless({"--data", SourcePath("data"), "--seed", "7", "--keys", "12:space,16:space", "--frames",
                               "266", "--trace", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 266u);
    // The ball lands in frame 262: stopped there, flying the frame before.
    EXPECT_EQ(ParseTraceLine(lines[260]).particles.at(0)[Stopped], 0);
    EXPECT_EQ(ParseTraceLine(lines[261]).particles.at(0)[Stopped], 1);
    std::string now;
    bool same = true;
    for (const Value& v : table) {
        const std::vector<std::array<double, 8>> p = ParseTraceLine(lines[size_t(v.frame - 1)]).particles;
        ASSERT_EQ(p.size(), 21u) << "frame " << v.frame;
        const double value = p[size_t(v.particle)][size_t(v.field)];
        int exponent = 0;
        const double top40 = std::ldexp(std::frexp(value, &exponent), 40);
        EXPECT_EQ(top40, std::trunc(top40)) << "more than a Real48's 40 bits: " << HexDouble(value);
        const std::string hex = HexDouble(value);
        same = same && hex == v.hex;
        const char* field = (const char*[]){"X", "Y", "Vx", "Vy"}[v.field];
        now.append("{").append(std::to_string(v.frame)).append(", ").append(std::to_string(v.particle));
        now.append(", ").append(field).append(", \"").append(hex).append("\"},\n");
    }
    EXPECT_TRUE(same) << "the run's values now:\n" << now;
}

INSTANTIATE_TEST_SUITE_P(Channels, Shot,
                         testing::Values(ShotCase{"TestChannel", false}, ShotCase{"EmptyChannel", true}),
                         [](const testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.what); });

}  // namespace
