// The splash: twenty droplets from the ball, bouncing while they fall fast.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/droplets.h"
#include "game/particle.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "tests/support/longdouble.h"

namespace {

// Stands in for the back buffer, so what the droplets draw can be read back byte by byte. The
// tests work on this buffer and on the global Particles and RandSeed, and run the splash by
// calling SpawnSplash and then AdvanceDroplets once per frame.
uint8_t Frame[ScreenBytes];

// The generator's step, worked out independently of the platform's code.
uint32_t Next(uint32_t s) { return uint32_t(uint64_t(s) * 134775813u + 1u); }
// Steps the seed first, then scales it to 0..n-1 by taking the high half of the 64-bit product: a
// seed of 0x80000000 with n = 101 gives 50. The caller's seed is updated in place, so calls must
// follow the order of the draws under test.
uint32_t Draw(uint32_t& s, uint32_t n) {
    s = Next(s);
    return uint32_t((uint64_t(s) * n) >> 32);
}

// Clears the pixels and particles before each test, but leaves RandSeed alone, so a test that
// checks draws must set it itself.
struct DropletTest : testing::Test {
    void SetUp() override {
        BackBuffer = Frame;
        std::memset(Frame, 0, sizeof Frame);
        for (Particle& p : Particles) p = Particle{};
    }
    void TearDown() override { BackBuffer = nullptr; }
};

Real48 R(long double e) { return ToReal48(Lit(e)); }

TEST_F(DropletTest, SpawnTakesFortyDrawsAngleThenSpeedFromTheBallsExactPosition) {
    Particle& ball = Particles[Ball];
    ball.x = R(123.625L);
    ball.y = R(170.3L);
    ball.vy = R(2.75L);
    ball.stopped = ball.inWater = true;
    RandSeed = 12345;
    uint32_t s = 12345;
    SpawnSplash();
    EXPECT_FALSE(ball.inWater);
    for (int i = 1; i <= 20; i++) {
        const Particle& d = Particles[i];
        // Draws of 0..100 give 85.0 to 95.0 degrees, close to straight up. The angle must be drawn
        // before the speed, or the two seeds part ways.
        double angle = 85 + Draw(s, 101) / 10.0;
        // Adds 0 to 0.58 to the ball's own 2.75.
        double speed = Draw(s, 30) / 50.0 + 2.75;
        double r = angle * M_PI / 180;
        // Comparing bytes, not rounded doubles, catches a position that was converted on the way.
        EXPECT_EQ(std::memcmp(&d.x, &ball.x, sizeof(Real48)), 0) << i;
        EXPECT_EQ(std::memcmp(&d.y, &ball.y, sizeof(Real48)), 0) << i;
        EXPECT_NEAR(ToDouble(d.vx), speed * std::cos(r), 1e-9) << i;
        // Negative because rows count downwards, so an upward speed is below zero.
        EXPECT_NEAR(ToDouble(d.vy), -speed * std::sin(r), 1e-9) << i;
        EXPECT_NEAR(ToDouble(d.ay), 1.0981, 1e-11) << i;
        EXPECT_EQ(d.colour, ColourDroplet);
        EXPECT_FALSE(d.stopped);
    }
    // Equal seeds after the loop show that exactly two draws were made per droplet, 40 in all.
    EXPECT_EQ(RandSeed, s);
}

TEST_F(DropletTest, RelaunchOnlyWhenStoppedInWaterAndFallingFasterThanATenth) {
    // The Real48 nearest 0.1 lies above the extended 0.1; the one below it does not.
    long double justBelow = Ld(ToExtended(R(0.1L))) - 0x1p-43L;
    // At 0.1 neighbouring Real48 values lie 2^-43 apart, so the second and third rows sit on
    // either side of the threshold.
    const struct {
        bool stopped, inWater;
        long double vy;
        bool relaunched;
    } cases[] = {
        {true, true, 2.0L, true},       {true, true, Ld(ToExtended(R(0.1L))), true},
        {true, true, justBelow, false}, {true, true, -3.0L, false},
        {true, false, 5.0L, false},     {true, true, 0, false},
    };
    for (const auto& c : cases) {
        Particle& d = Particles[7];
        d = Particle{};
        d.x = R(50.5L);
        d.y = R(180.5L);
        d.vy = R(c.vy);
        d.stopped = c.stopped;
        d.inWater = c.inWater;
        // With the others resting, only droplet 7 can draw a number or touch a pixel.
        for (int i = 1; i <= 20; i++)
            if (i != 7) Particles[i].stopped = true;  // at rest, not in water
        RandSeed = 99;
        uint32_t s = 99;
        std::memset(Frame, 0, sizeof Frame);
        AdvanceDroplets();
        SCOPED_TRACE(double(c.vy));
        EXPECT_EQ(!d.stopped, c.relaunched);
        if (c.relaunched) {
            // One draw of 0..29 gives 105 down to 76 degrees. The speed is the falling speed
            // divided by 1.9, so 2.0 becomes about 1.05.
            double angle = 90 - double(Draw(s, 30)) + 15;
            double speed = double(c.vy) / 1.9;
            EXPECT_EQ(RandSeed, s);
            EXPECT_NEAR(ToDouble(d.vx), speed * std::cos(angle * M_PI / 180), 1e-9);
            EXPECT_NEAR(ToDouble(d.vy), -speed * std::sin(angle * M_PI / 180), 1e-9);
            EXPECT_TRUE(d.inWater);  // kept until its next step
        } else {
            EXPECT_EQ(RandSeed, 99u);
        }
        // Neither a relaunched nor a resting droplet is drawn in this frame.
        for (uint8_t b : Frame) ASSERT_EQ(b, 0);
    }
}

TEST_F(DropletTest, SecondSplashTakesOverAllTwenty) {
    Particles[Ball].x = R(100);
    Particles[Ball].y = R(180);
    Particles[Ball].vy = R(3);
    RandSeed = 1;
    SpawnSplash();
    for (int i = 0; i < 5; i++) AdvanceDroplets();
    // Leaves droplets resting in water, resting dry and in flight, so the second splash has to
    // overwrite each of these states.
    Particles[4].stopped = true;
    Particles[4].inWater = true;
    Particles[9].stopped = true;
    Particles[Ball].x = R(200);
    Particles[Ball].y = R(185);
    SpawnSplash();
    for (int i = 1; i <= 20; i++) {
        EXPECT_FALSE(Particles[i].stopped) << i;
        EXPECT_EQ(ToDouble(Particles[i].x), 200) << i;
        EXPECT_EQ(ToDouble(Particles[i].y), 185) << i;
    }
}

TEST_F(DropletTest, FirstDropletInTheBallsPixelRestsAndTheOthersPass) {
    Particle& ball = Particles[Ball];
    ball.x = R(100.5L);
    ball.y = R(150.5L);
    // With no speed from the ball, a droplet starts at 0.58 at most, and from the pixel's centre
    // its first step stays inside.
    ball.vy = R(0);
    PutPixel(100, 150, 4);  // the ball, drawn where it stopped
    RandSeed = 4242;
    SpawnSplash();
    AdvanceDroplets();
    // Their first step moves none of them out of that pixel.
    for (int i = 1; i <= 20; i++) {
        ASSERT_EQ(Trunc(ToExtended(Particles[i].x)), 100) << i;
        ASSERT_EQ(Trunc(ToExtended(Particles[i].y)), 150) << i;
    }
    // Droplet 1 moves first, meets colour 4 and rests, painting the pixel in the droplet colour.
    // The later ones find that colour there, which does not stop them.
    EXPECT_TRUE(Particles[1].stopped);
    EXPECT_FALSE(Particles[1].inWater);
    for (int i = 2; i <= 20; i++) EXPECT_FALSE(Particles[i].stopped) << i;
    EXPECT_EQ(GetPixel(100, 150), ColourDroplet);
}

// A zeroed record has stopped false, so it counts as flying. Its colour is 0 too, so the frame
// check holds whether or not it is drawn.
TEST_F(DropletTest, ZeroRecordsBeforeTheFirstSplashStayInFlightUnseen) {
    for (int frame = 0; frame < 3; frame++) {
        std::memset(Frame, 0, sizeof Frame);
        AdvanceDroplets();
        for (int i = 1; i <= 20; i++) EXPECT_FALSE(Particles[i].stopped);
        for (uint8_t b : Frame) ASSERT_EQ(b, 0);
    }
}

TEST_F(DropletTest, DropletOnSolidGroundStaysAtRest) {
    Particle& d = Particles[3];
    d.x = R(10);
    d.y = R(190);
    d.vy = R(4);
    d.stopped = true;
    // The speed of 4 is well above the relaunch threshold, so only this flag keeps the droplet
    // down.
    d.inWater = false;
    for (int i = 1; i <= 20; i++)
        if (i != 3) Particles[i].stopped = true;
    Particle before = d;
    for (int f = 0; f < 10; f++) AdvanceDroplets();
    // Compares the whole record, so even a change of speed or acceleration while at rest would
    // show.
    EXPECT_EQ(std::memcmp(&before, &d, sizeof d), 0);
}

}  // namespace
