// Setting a particle in motion and stepping it: the order of the updates,
// the rounding of every stored value, and what stops it, by colour and edge.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/particle.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "tests/support/longdouble.h"

namespace {

Real48 R(long double e) { return ToReal48(Lit(e)); }
// The way back loses nothing, as 40 bits fit in a long double. EXPECT_EQ on its result therefore
// checks the stored value exactly, without a tolerance.
long double X(Real48 r) { return Ld(ToExtended(r)); }

// Compares the storage, not the number, for values that must be copied through without any
// arithmetic.
bool SameBytes(Real48 a, Real48 b) {
    for (int i = 0; i < 6; i++)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}

// The nearest 40-bit value to 0.0981, as the ball's gravity.
constexpr long double Gravity = 0x1.91d14e3bcep-4L;

// BackBuffer points into this fixture's own frame during a test and is set back to null
// afterwards, since the vector is destroyed with the fixture. GoogleTest builds a new fixture for
// each test, so each starts with an all-zero frame.
struct ParticleTest : testing::Test {
    std::vector<uint8_t> frame = std::vector<uint8_t>(ScreenBytes, 0);
    void SetUp() override { BackBuffer = frame.data(); }
    void TearDown() override { BackBuffer = nullptr; }
    // Rows lie one after another and nothing is range-checked, so callers must pass a pixel inside
    // the frame.
    uint8_t& At(int x, int y) { return frame[y * ScreenWidth + x]; }
    // Counts all nonzero pixels, including any a test has put there itself, and cannot see a pixel
    // drawn in colour 0.
    int Drawn() const {
        int n = 0;
        for (uint8_t b : frame) n += b != 0;
        return n;
    }
    // A particle that stays where it is.
    Particle Resting(long double x, long double y, uint8_t colour) {
        // All-zero bytes are the real 0, so speeds and gravity start at zero and both flags are
        // false.
        Particle p{};
        p.x = R(x);
        p.y = R(y);
        p.colour = colour;
        return p;
    }
};

TEST_F(ParticleTest, WorkedExampleStepsExactly) {
    Particle p{};
    // Angle 0 at speed 4 gives vx = 4, and a step moves by a quarter of the speed, so x goes 5, 6,
    // 7, 8. Downward, vy first grows by ay / 4 to about 0.0245, then y by vy / 4 to about
    // 164.0061.
    InitParticle(R(5), R(164), R(0), R(4), R(0.0981L), 4, p);
    EXPECT_EQ(X(p.ay), Gravity);
    EXPECT_EQ(X(p.vx), 4.0L);
    EXPECT_EQ(X(p.vy), 0.0L);
    // Exact values of the 40-bit results, each rounded before the next line
    // reads it; without those roundings y is off by about 1e-10.
    struct Step {
        long double x, y, vy;
    } steps[] = {
        {6, 0x1.480323a29cp+7L, 0x1.91d14e3bcep-6L},
        {7, 0x1.48096ae7d4p+7L, 0x1.91d14e3bcep-5L},
        {8, 0x1.4812d5cfaap+7L, 0x1.2d5cfaacdap-4L},
    };
    // The same heights in readable decimals; the tolerance is half a unit of the fifth place.
    const double approxY[] = {164.00613, 164.01839, 164.03679};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i + 1);
        StepParticle(p);
        EXPECT_EQ(X(p.x), steps[i].x);
        EXPECT_EQ(X(p.y), steps[i].y);
        EXPECT_EQ(X(p.vy), steps[i].vy);
        EXPECT_NEAR(ToDouble(p.y), approxY[i], 5e-6);
        EXPECT_EQ(X(p.vx), 4.0L);
        EXPECT_FALSE(p.stopped);
        EXPECT_EQ(At(int(steps[i].x), 164), 4) << "drawn at its new pixel";
    }
    // One pixel each in columns 6, 7 and 8: the starting column 5 is never drawn.
    EXPECT_EQ(Drawn(), 3);
}

// Of the colours tried, only 0 and 165 let the particle fly on. 164 stops it and sets inWater; the
// others just stop it.
TEST_F(ParticleTest, ColourUnderTheNewPixelDecides) {
    struct Case {
        uint8_t under;
        bool stopped, inWater;
    } cases[] = {
        {0, false, false}, {165, false, false}, {164, true, true},  {4, true, false},   {1, true, false},
        {23, true, false}, {50, true, false},   {163, true, false}, {166, true, false}, {255, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.under));
        // Both own colours must give the same outcome, which shows that the pixel underneath
        // decides and not the particle's colour.
        for (uint8_t own : {uint8_t(4), uint8_t(165)}) {
            std::fill(frame.begin(), frame.end(), 0);
            At(10, 20) = c.under;
            Particle p = Resting(10.75L, 20.5L, own);
            // Starts as the opposite of what is expected, so the step has to write the flag in
            // both directions.
            p.inWater = !c.inWater;
            StepParticle(p);
            EXPECT_EQ(p.stopped, c.stopped);
            EXPECT_EQ(p.inWater, c.inWater);
            EXPECT_EQ(At(10, 20), own) << "drawn over what it hit";
            EXPECT_EQ(X(p.x), 10.75L);
            EXPECT_EQ(X(p.y), 20.5L);
        }
    }
}

// The new position is judged after the move. Leaving on the right, left or bottom stops the
// particle, while being above the top alone does not, since it can fall back in. At (-3, -3) the
// left edge decides.
TEST_F(ParticleTest, EdgesOfTheFrame) {
    struct Case {
        long double x, y, vx;
        bool stopped;
        int drawnX, drawnY;  // -1: nothing drawn
    } cases[] = {
        {319.99L, 100, 0, false, 319, 100},  // still column 319
        {319.75L, 100, 1, true, -1, -1},     // reaches 320.0 exactly
        {320.0L, 100, 0, true, -1, -1},     {325.5L, 100, 0, true, -1, -1},
        {-0.5L, 50, 0, false, 0, 50},                                       // truncation toward zero: column 0
        {50, -0.5L, 0, false, 50, 0},                                       // and row 0
        {-0.25L, 50, -1, true, -1, -1},                                     // column -0.5 truncates to 0, -1.5 does not
        {100, -5, 0, false, -1, -1},                                        // above the top edge: flies on, unseen
        {0, -1.5L, 0, false, -1, -1},       {-1.5L, 100, 0, true, -1, -1},  // left of the left edge
        {100, 200.25L, 0, true, -1, -1},                                    // below the bottom edge
        {-3, -3, 0, true, -1, -1},                                          // above and left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << double(c.x) << "," << double(c.y) << " vx " << double(c.vx));
        std::fill(frame.begin(), frame.end(), 0);
        Particle p = Resting(c.x, c.y, 4);
        p.vx = R(c.vx * 4);  // one step moves it by vx
        StepParticle(p);
        EXPECT_EQ(p.stopped, c.stopped);
        EXPECT_FALSE(p.inWater);
        if (c.drawnX >= 0) {
            EXPECT_EQ(At(c.drawnX, c.drawnY), 4);
            // A count over the whole frame also catches a stray pixel, such as a column past the
            // right edge landing at the start of the next row.
            EXPECT_EQ(Drawn(), 1);
        } else {
            EXPECT_EQ(Drawn(), 0);
        }
    }
}

TEST_F(ParticleTest, CellsBetweenMinusOneAndZeroAreTestedInColumnAndRowZero) {
    // -0.75 truncates to column 0, so the particle must run into this pixel.
    At(0, 50) = 30;
    Particle p = Resting(-0.75L, 50.5L, 4);
    StepParticle(p);
    EXPECT_TRUE(p.stopped);
    At(70, 0) = 164;
    Particle q = Resting(70.5L, -0.25L, 165);
    StepParticle(q);
    EXPECT_TRUE(q.stopped && q.inWater);
    EXPECT_EQ(At(70, 0), 165);
}

TEST_F(ParticleTest, ARestingParticleReadsTheSamePixelEveryStep) {
    Particle p = Resting(40.5L, 60.5L, 165);
    for (int i = 0; i < 5; i++) {
        // Emptied before each step, so finding 165 afterwards proves that this step drew it.
        At(40, 60) = 0;
        StepParticle(p);
        EXPECT_FALSE(p.stopped);
        EXPECT_EQ(At(40, 60), 165);
        EXPECT_EQ(X(p.x), 40.5L);
        EXPECT_EQ(X(p.y), 60.5L);
    }
    At(40, 60) = 9;
    StepParticle(p);
    EXPECT_TRUE(p.stopped);
}

TEST_F(ParticleTest, TheNewVerticalSpeedMovesTheParticle) {
    // Semi-implicit: the first step already falls by ay / 16.
    Particle p = Resting(100, 100, 4);
    // vy becomes 1 / 4 = 0.25 and y then gains 0.25 / 4 = 0.0625; the next step gives 0.5 and
    // 0.125. Moving by the old speed would leave y at 100 after the first step. All these values
    // are exact in binary.
    p.ay = R(1);
    StepParticle(p);
    EXPECT_EQ(X(p.vy), 0.25L);
    EXPECT_EQ(X(p.y), 100.0625L);
    StepParticle(p);
    EXPECT_EQ(X(p.vy), 0.5L);
    EXPECT_EQ(X(p.y), 100.1875L);
}

TEST_F(ParticleTest, InitParticleSetsDirectionAndSpeed) {
    // vx is speed * cos(angle) and vy is -speed * sin(angle), because rows count downward: 30
    // degrees at speed 2 climbs with vy = -1.
    struct Case {
        long double angle, speed, vx, vy;
    } cases[] = {
        {0, 4, 4, 0},
        {90, 6, 0, -6},
        {180, 2, -2, 0},
        {-30, 2, 1.7320508075688772L, 1},
        {30, 2, 1.7320508075688772L, -1},
        {45, 1, 0.70710678118654752L, -0.70710678118654752L},
        {270, 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(double(c.angle));
        Particle p{};
        InitParticle(R(5), R(164), R(c.angle), R(c.speed), R(Gravity), 4, p);
        // The last bit of a stored value between 4 and 8 is worth about 7e-12, so the tolerance is
        // little more than one such unit.
        EXPECT_NEAR(double(X(p.vx)), double(c.vx), 1e-11);
        EXPECT_NEAR(double(X(p.vy)), double(c.vy), 1e-11);
    }
    Particle p{};
    // Straight directions must come out exact, not just near: with vx a trace below 4, the first
    // step from x = 5 would end in column 5 instead of 6.
    InitParticle(R(5), R(164), R(0), R(4), R(Gravity), 4, p);
    EXPECT_EQ(X(p.vx), 4.0L);
    EXPECT_EQ(X(p.vy), 0.0L);
    InitParticle(R(5), R(164), R(90), R(6), R(Gravity), 4, p);
    EXPECT_EQ(X(p.vy), -6.0L);
}

TEST_F(ParticleTest, InitParticleStoresItsArgumentsAndLeavesInWater) {
    Particle p{};
    // Both flags are set beforehand, so that clearing the one and leaving the other can be told
    // apart.
    p.stopped = true;
    p.inWater = true;
    const Real48 x = R(12.345L), y = R(-3.5L), ay = R(Gravity);
    InitParticle(x, y, R(60), R(1.2L), ay, 165, p);
    EXPECT_TRUE(SameBytes(p.x, x));
    EXPECT_TRUE(SameBytes(p.y, y));
    EXPECT_TRUE(SameBytes(p.ay, ay));
    EXPECT_EQ(p.colour, 165);
    EXPECT_FALSE(p.stopped);
    EXPECT_TRUE(p.inWater);  // only the next step sets it
    EXPECT_EQ(Drawn(), 0);   // and nothing is drawn before that step
    // The particle is still above the top edge after this step, at y of about -3.75, so it meets
    // no pixel and the old flag must be cleared.
    StepParticle(p);
    EXPECT_FALSE(p.inWater);
}

// A record of zero bytes skips the arithmetic. One whose values are zero in
// other bytes (an exponent byte of 0 is the value 0 whatever follows) goes
// through it: both must leave the same record and the same frame.
TEST_F(ParticleTest, AZeroRecordStepsAsTheArithmeticDoes) {
    for (int under : {0, 1, 23, 163, 164, 165, 166, 255}) {
        for (uint8_t colour : {0, 165}) {
            SCOPED_TRACE(std::to_string(under) + " under a particle of colour " + std::to_string(colour));
            Particle zero{}, other{};
            zero.colour = other.colour = colour;
            other.x.bytes[3] = 0x40;
            other.vy.bytes[5] = 0x80;  // a -0
            other.y.bytes[1] = 1;      // vx and ay are kept as they are: zero bytes in both
            std::vector<std::vector<uint8_t>> frames;
            for (Particle* p : {&zero, &other}) {
                std::fill(frame.begin(), frame.end(), 7);
                frame[0] = uint8_t(under);
                StepParticle(*p);
                frames.push_back(frame);
            }
            EXPECT_EQ(frames[0], frames[1]);
            EXPECT_EQ(frames[0][0], colour);
            EXPECT_EQ(std::memcmp(&zero, &other, sizeof zero), 0);
            EXPECT_EQ(zero.stopped, under != 0 && under != 165);
            EXPECT_EQ(zero.inWater, under == 164);
        }
    }
}

}  // namespace
