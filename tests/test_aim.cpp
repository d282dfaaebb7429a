// Aiming: the angle's swing, the power's run, the two key presses, the shot
// and the needle drawn in every aiming frame.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "game/aim.h"
#include "game/particle.h"
#include "game/state.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "tests/support/longdouble.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

constexpr double DegreesPerRadian = 57.295779513082320876798;

struct AimTest : testing::Test {
    std::vector<uint8_t> frame = std::vector<uint8_t>(ScreenBytes, 0);
    void SetUp() override {
        BackBuffer = frame.data();
        ResetGameState();
        Particles[Ball].stopped = true;
        KeyboardReset();
    }
    void TearDown() override {
        BackBuffer = nullptr;
        KeyboardReset();
    }
    // One aiming frame on a cleared buffer; gives the angle it leaves.
    double Frame() {
        std::fill(frame.begin(), frame.end(), 0);
        AimAndLaunch();
        return ToDouble(Angle);
    }
    void Frames(int n) {
        for (int i = 0; i < n; i++) Frame();
    }
    static void Key(uint8_t make = ScanSpace, uint8_t ch = ' ') { KeyboardPress(make, ch); }
    PixelSet Drawn(uint8_t colour) const {
        PixelSet set;
        for (int i = 0; i < ScreenBytes; i++)
            if (frame[i] == colour) set.insert({i % ScreenWidth, i / ScreenWidth});
        return set;
    }
    // The needle now in the buffer is the line from the launch point to end,
    // and nothing else is drawn.
    void ExpectNeedleTo(int x, int y) {
        std::vector<uint8_t> drawn = frame;
        std::fill(frame.begin(), frame.end(), 0);
        DrawLine(5, 164, int16_t(x), int16_t(y), 4);
        EXPECT_TRUE(drawn == frame) << "needle should end at " << x << "," << y;
    }
};

TEST_F(AimTest, FirstFrameDrawsTheNeedleFlatToTheRight) {
    EXPECT_EQ(Frame(), 0.0);
    EXPECT_EQ(SwingCounter, 5);
    EXPECT_EQ(ToDouble(Power), 20.0);
    EXPECT_EQ(PowerStep, 1);
    EXPECT_FALSE(AngleLocked);
    PixelSet flat;
    for (int x = 5; x <= 25; x++) flat.insert({x, 164});
    EXPECT_EQ(Drawn(4), flat);
    EXPECT_EQ(Drawn(0).size(), size_t(ScreenBytes) - flat.size());
    EXPECT_TRUE(Particles[Ball].stopped);
}

TEST_F(AimTest, TheAngleSwingsThroughItsWholeCycle) {
    std::vector<double> angles;  // angles[f - 1] is the angle drawn in frame f
    for (int f = 1; f <= 257; f++) angles.push_back(Frame());
    const struct {
        int frame;
        double angle;
    } known[] = {{1, 0}, {2, 0.6121}, {3, 1.8270}, {4, 3.6264}, {5, 5.9834}, {26, 81.4587}, {52, -0.0491}};
    for (const auto& k : known) EXPECT_NEAR(angles[k.frame - 1], k.angle, 5e-5) << "frame " << k.frame;

    double low = 1e9, high = -1e9;
    int highFrame = 0;
    std::vector<double> tops, bottoms;
    for (int f = 1; f <= 256; f++) {
        const double a = angles[f - 1];
        if (a > high) high = a, highFrame = f;
        low = std::min(low, a);
        if (f > 1) {
            const double before = angles[f - 2], after = angles[f];
            if (a > before && a >= after) tops.push_back(a);
            if (a < before && a <= after) bottoms.push_back(a);
        }
    }
    EXPECT_EQ(highFrame, 26);
    EXPECT_NEAR(high, 81.4587, 5e-5);
    EXPECT_NEAR(low, -0.0737, 5e-5);
    ASSERT_EQ(tops.size(), 5u);
    for (double t : tops) EXPECT_TRUE(t >= 81.385 && t <= 81.459) << t;
    ASSERT_GE(bottoms.size(), 4u);
    for (double b : bottoms) EXPECT_TRUE(b >= -0.074 && b <= 1e-9) << b;  // 0 give or take rounding
    // 256 frames bring the phase and the angle back to their start.
    EXPECT_EQ(SwingCounter, 5);
    EXPECT_NEAR(angles[256], 0.0, 1e-9);
    // Swinging alone never fires or changes the power.
    EXPECT_TRUE(Particles[Ball].stopped);
    EXPECT_EQ(ToDouble(Power), 20.0);
}

TEST_F(AimTest, NeedleEndPointsAreTruncated) {
    struct Case {
        int frame;     // swinging frames before the key, or the frame looked at
        int keyFrame;  // the frame before which a key is typed; 0 for none
        int x, y;      // where the needle ends in that frame
        double power;
    } cases[] = {
        {1, 0, 25, 164, 20},   // angle 0
        {2, 0, 24, 163, 20},   // 0.6121: not (25, 164)
        {26, 0, 7, 144, 20},   // the top of the swing
        {26, 26, 8, 143, 21},  // locked there: the power phase begins at 21
        {35, 26, 9, 134, 30},  // and reaches 30
        {52, 0, 24, 164, 20},  // a little below 0: the end row still 164
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " key " << c.keyFrame);
        SetUp();
        for (int f = 1; f <= c.frame; f++) {
            if (f == c.keyFrame) Key();
            Frame();
        }
        EXPECT_EQ(ToDouble(Power), c.power);
        ExpectNeedleTo(c.x, c.y);
    }
}

TEST_F(AimTest, PowerRunsBetweenTwoAndThirty) {
    Frames(9);
    Key();
    // 21 to 30, down to 2, up to 30 and down again: it turns at 30 and at 2.
    std::vector<int> expected;
    for (int p = 21; p <= 30; p++) expected.push_back(p);
    for (int round = 0; round < 2; round++) {
        for (int p = 29; p >= 2; p--) expected.push_back(p);
        for (int p = 3; p <= 30; p++) expected.push_back(p);
    }
    expected.push_back(29);
    double lockedAngle = 0;
    uint8_t lockedCounter = 0;
    for (size_t i = 0; i + 1 < expected.size(); i++) {
        SCOPED_TRACE(testing::Message() << "power frame " << i + 1);
        const double a = Frame();
        if (i == 0) lockedAngle = a, lockedCounter = SwingCounter;
        ASSERT_EQ(ToDouble(Power), expected[i]);
        EXPECT_EQ(PowerStep, expected[i + 1] - expected[i]);
        EXPECT_EQ(a, lockedAngle);
        EXPECT_EQ(SwingCounter, lockedCounter);
        EXPECT_TRUE(AngleLocked);
        EXPECT_FALSE(PowerLocked);
        EXPECT_TRUE(Particles[Ball].stopped);
    }
    EXPECT_EQ(lockedCounter, 50);  // the tenth swinging frame locked it
}

TEST_F(AimTest, SecondKeyFiresTheBall) {
    Frames(25);
    Key();
    Frame();  // frame 26: the top of the swing, locked
    const double top = ToDouble(Angle);
    ASSERT_NEAR(top, 81.4587, 5e-5);
    Frames(8);
    Particles[Ball].inWater = true;
    Key();
    Frame();  // frame 35: power 30, fired
    const Particle& ball = Particles[Ball];
    EXPECT_FALSE(ball.stopped);
    EXPECT_TRUE(ball.inWater) << "left for the ball's next step";
    EXPECT_EQ(ToDouble(ball.x), 5.0);
    EXPECT_EQ(ToDouble(ball.y), 164.0);
    EXPECT_EQ(ball.colour, 4);
    EXPECT_EQ(Ld(ToExtended(ball.ay)), Ld(ToExtended(ToReal48(Lit(0.0981L)))));
    EXPECT_NEAR(ToDouble(ball.ay), 0.0981, 1e-12);
    const double vx = ToDouble(ball.vx), vy = ToDouble(ball.vy);
    EXPECT_NEAR(std::hypot(vx, vy), 6.0, 1e-10);
    EXPECT_NEAR(std::atan2(-vy, vx) * DegreesPerRadian, top, 1e-9);
    // The state for the next shot: unlocked, the rest kept.
    EXPECT_FALSE(AngleLocked);
    EXPECT_FALSE(PowerLocked);
    EXPECT_EQ(ToDouble(Angle), top);
    EXPECT_EQ(ToDouble(Power), 30.0);
    EXPECT_EQ(PowerStep, -1);
    EXPECT_EQ(SwingCounter, 130);
    ExpectNeedleTo(9, 134);  // drawn in the launch frame too
}

TEST_F(AimTest, LaunchSpeedIsAFifthOfThePower) {
    const struct {
        int powerFrames;  // after the frame that locks the angle at power 21
        int power;
        double speed;
    } cases[] = {{1, 22, 4.4}, {9, 30, 6.0}, {18, 21, 4.2}, {36, 3, 0.6}, {37, 2, 0.4}, {38, 3, 0.6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        SetUp();
        Key();
        Frame();
        for (int i = 1; i <= c.powerFrames; i++) {
            if (i == c.powerFrames) Key();
            Frame();
        }
        ASSERT_FALSE(Particles[Ball].stopped);
        EXPECT_EQ(ToDouble(Power), c.power);
        const double speed = std::hypot(ToDouble(Particles[Ball].vx), ToDouble(Particles[Ball].vy));
        EXPECT_NEAR(speed, c.speed, 1e-11);
    }
}

TEST_F(AimTest, AngleNearZeroFiresAlongTheGround) {
    Frames(51);
    Key();
    Frame();  // frame 52, about -0.0491
    Key();
    Frame();
    EXPECT_NEAR(ToDouble(Angle), -0.0491, 5e-5);
    EXPECT_FALSE(Particles[Ball].stopped);
    EXPECT_GT(ToDouble(Particles[Ball].vy), 0) << "slightly downwards";
    ExpectNeedleTo(26, 164);  // power 22, end row still 164
}

TEST_F(AimTest, KeysTypedInFlightLockTheAngleInTheFirstAimingFrame) {
    Frames(25);
    Key();
    Frame();
    Key();
    Frame();  // fired at power 21
    ASSERT_FALSE(Particles[Ball].stopped);
    const double angleAtLaunch = ToDouble(Angle);
    // In flight nothing reads the keyboard: the key waits.
    Key(ScanA, 'a');
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);
    Particles[Ball].stopped = true;  // the flight ends
    const uint8_t counter = SwingCounter;
    const double a = Frame();
    EXPECT_EQ(SwingCounter, uint8_t(counter + 5)) << "the swing goes on once more";
    EXPECT_NE(a, angleAtLaunch);
    EXPECT_NEAR(a, angleAtLaunch, 5.0);
    EXPECT_TRUE(AngleLocked);
    EXPECT_EQ(ToDouble(Power), 21.0);
    EXPECT_EQ(KeyboardStrokesWaiting(), 0);
    EXPECT_TRUE(Particles[Ball].stopped);
}

TEST_F(AimTest, KeysTypedTogetherCountAsOnePress) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint8_t, uint8_t>> strokes;  // make, character
    } cases[] = {
        {"two keys", {{ScanSpace, ' '}, {ScanA, 'a'}}},
        {"an extended key", {{ScanUp, 0}}},
        {"extended and plain", {{ScanRight, 0}, {ScanEnter, 13}, {ScanDown, 0}}},
        {"a full buffer", std::vector<std::pair<uint8_t, uint8_t>>(20, {ScanA, 'a'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // While swinging: the angle locks, the power does not.
        SetUp();
        Frames(3);
        for (auto [make, ch] : c.strokes) KeyboardPress(make, ch);
        Frame();
        EXPECT_TRUE(AngleLocked);
        EXPECT_FALSE(PowerLocked);
        EXPECT_EQ(KeyboardStrokesWaiting(), 0);
        Frame();
        EXPECT_TRUE(AngleLocked);
        EXPECT_EQ(ToDouble(Power), 22.0);
        EXPECT_TRUE(Particles[Ball].stopped) << "no second press was left over";
        // In the power phase: it fires once, and the next shot starts afresh.
        for (auto [make, ch] : c.strokes) KeyboardPress(make, ch);
        Frame();
        EXPECT_FALSE(Particles[Ball].stopped);
        EXPECT_EQ(KeyboardStrokesWaiting(), 0);
        Particles[Ball].stopped = true;
        Frame();
        EXPECT_FALSE(AngleLocked);
        EXPECT_EQ(ToDouble(Power), 20.0);
    }
}

TEST_F(AimTest, TheSwingGoesOnFromShotToShot) {
    // Shots fired quickly keep the phase running, frame after frame.
    std::vector<double> free;
    for (int f = 1; f <= 60; f++) free.push_back(Frame());
    SetUp();
    std::vector<double> shooting;  // angles of the swinging frames only
    for (int f = 1; shooting.size() < 60; f++) {
        const bool swinging = !AngleLocked;
        if (f % 7 == 0) Key();
        const double a = Frame();
        if (swinging) shooting.push_back(a);
        Particles[Ball].stopped = true;  // each flight ends at once
    }
    for (size_t i = 0; i < free.size(); i++) EXPECT_EQ(shooting[i], free[i]) << "swinging frame " << i + 1;
}

// The needle's cosine and sine are kept by angle: over swings, power runs and
// shots, the needle ends where the angle and power of that frame put it.
TEST_F(AimTest, TheNeedleFollowsTheAngleAndPowerOfEveryFrame) {
    for (int f = 1; f <= 1600; f++) {
        if (f % 97 == 0 || f % 97 == 30) Key();
        Frame();
        const Extended r = ToExtended(Angle) * Pi / ToExtended(180);
        const int x = Trunc(ToExtended(Power) * CosX(r) + ToExtended(LaunchX));
        const int y = Trunc(-ToExtended(Power) * SinX(r) + ToExtended(LaunchY));
        SCOPED_TRACE(testing::Message() << "frame " << f);
        ExpectNeedleTo(x, y);
        if (HasFailure()) return;
    }
}

}  // namespace
