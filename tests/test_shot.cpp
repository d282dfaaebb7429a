// A whole shot through splash-headless: the angle locked at the top of the
// swing, the power at 30, a flight above the top edge and back, the stop,
// and aiming again in the next frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

struct TraceFrame {
    int frame;
    double angle, power;
    int swing, angleLocked, powerLocked;
    double ball[8];  // x, y, vx, vy, ay, colour, stopped, inWater
};

double NumberAfter(const std::string& line, const std::string& key, size_t& at) {
    size_t k = line.find("\"" + key + "\":", at);
    if (k == std::string::npos) {
        ADD_FAILURE() << "no " << key << " in " << line;
        return 0;
    }
    const char* start = line.c_str() + k + key.size() + 3;
    char* end = nullptr;
    double value = std::strtod(start, &end);
    at = size_t(end - line.c_str());
    return value;
}

TraceFrame ParseFrame(const std::string& line) {
    TraceFrame t{};
    size_t at = 0;
    t.frame = int(NumberAfter(line, "frame", at));
    t.angle = NumberAfter(line, "angle", at);
    t.power = NumberAfter(line, "power", at);
    t.swing = int(NumberAfter(line, "swing", at));
    NumberAfter(line, "powerStep", at);
    t.angleLocked = int(NumberAfter(line, "angleLocked", at));
    t.powerLocked = int(NumberAfter(line, "powerLocked", at));
    size_t p = line.find("\"p\":[[", at);
    if (p == std::string::npos) {
        ADD_FAILURE() << "no particles in " << line;
        return t;
    }
    const char* s = line.c_str() + p + 6;
    for (double& v : t.ball) {
        char* end = nullptr;
        v = std::strtod(s, &end);
        s = end + 1;  // past the comma
    }
    return t;
}

enum { X, Y, Vx, Vy, Ay, Colour, Stopped, InWater };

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
    for (const std::string& line : SplitLines(r.out)) frames.push_back(ParseFrame(line));
    ASSERT_EQ(frames.size(), 700u);
    auto at = [&](int f) -> const TraceFrame& { return frames[size_t(f - 1)]; };

    EXPECT_NEAR(at(26).angle, 81.4587, 5e-5);
    EXPECT_EQ(at(26).angleLocked, 1);
    EXPECT_EQ(at(26).power, 21);
    EXPECT_EQ(at(34).ball[Stopped], 1) << "still aiming at power 29";
    const TraceFrame& launch = at(35);
    EXPECT_EQ(launch.power, 30);
    EXPECT_EQ(launch.angleLocked, 0);
    EXPECT_EQ(launch.powerLocked, 0);
    EXPECT_EQ(launch.ball[Stopped], 0);
    EXPECT_EQ(launch.ball[X], 5);
    EXPECT_EQ(launch.ball[Y], 164);
    EXPECT_EQ(launch.ball[Colour], 4);
    EXPECT_NEAR(std::hypot(launch.ball[Vx], launch.ball[Vy]), 6.0, 1e-10);

    // The flight, one step per frame from the next frame on.
    int stop = 0;
    double highest = 1e9;
    bool above = false, backInFrame = false;
    for (int f = 36; f <= 700 && stop == 0; f++) {
        const TraceFrame& t = at(f);
        const TraceFrame& before = at(f - 1);
        EXPECT_EQ(t.ball[Vx], launch.ball[Vx]) << "frame " << f;
        EXPECT_NEAR(t.ball[Vy] - before.ball[Vy], 0.0981 / 4, 1e-9) << "frame " << f;
        EXPECT_NEAR(t.ball[X] - before.ball[X], launch.ball[Vx] / 4, 1e-9) << "frame " << f;
        EXPECT_EQ(t.angle, launch.angle);
        EXPECT_EQ(t.swing, launch.swing);
        highest = std::min(highest, t.ball[Y]);
        if (t.ball[Y] < 0) above = true;
        if (above && t.ball[Y] >= 0) backInFrame = true;
        if (t.ball[Stopped] == 1) stop = f;
    }
    EXPECT_TRUE(above) << "the ball should leave by the top";
    EXPECT_TRUE(backInFrame) << "and come back";
    EXPECT_GT(highest, -16.0);  // its peak about 15 rows above row 0
    EXPECT_LT(highest, -14.0);
    ASSERT_NE(stop, 0) << "the ball never stopped";
    // It comes down below the launch point onto the channel or past the
    // bottom edge, whichever the picture gives.
    EXPECT_GT(at(stop).ball[Y], 164);
    if (GetParam().emptyChannel) {
        // Nothing to land on: it stops below the bottom edge, not in water.
        EXPECT_GE(at(stop).ball[Y], 200);
        EXPECT_EQ(at(stop).ball[InWater], 0);
    }

    // Aiming resumes in the next frame, the swing going on from where it was.
    for (int f = stop + 1; f <= stop + 3; f++) {
        const TraceFrame& t = at(f);
        SCOPED_TRACE(f);
        EXPECT_EQ(t.ball[Stopped], 1);
        EXPECT_EQ(t.ball[X], at(stop).ball[X]);
        EXPECT_EQ(t.ball[Y], at(stop).ball[Y]);
        EXPECT_EQ(t.angleLocked, 0);
        EXPECT_EQ(t.swing, (launch.swing + 5 * (f - stop)) % 256);
        EXPECT_NE(t.angle, at(f - 1).angle);
        EXPECT_EQ(t.power, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, Shot,
                         testing::Values(ShotCase{"TestChannel", false}, ShotCase{"EmptyChannel", true}),
                         [](const testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.what); });

}  // namespace
