// The 6-byte reals: byte layout, rounding when stored, the range and its
// ends, and the whole numbers made from reals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <limits>

#include "game/real48.h"

namespace {

using Bytes = std::array<uint8_t, 6>;

Bytes BytesOf(Real48 r) { return {r.bytes[0], r.bytes[1], r.bytes[2], r.bytes[3], r.bytes[4], r.bytes[5]}; }

Real48 FromBytes(Bytes b) {
    Real48 r;
    for (int i = 0; i < 6; i++) r.bytes[i] = b[i];
    return r;
}

// 2^n as an Extended.
Extended P2(int n) { return std::ldexp(1.0L, n); }

TEST(Real48, ByteLayout) {
    struct Case {
        Extended value;
        Bytes bytes;
    } cases[] = {
        {1.0L, {0x81, 0, 0, 0, 0, 0}},
        {-1.0L, {0x81, 0, 0, 0, 0, 0x80}},
        {0.5L, {0x80, 0, 0, 0, 0, 0}},
        {2.0L, {0x82, 0, 0, 0, 0, 0}},
        {1.5L, {0x81, 0, 0, 0, 0, 0x40}},
        {-3.0L, {0x82, 0, 0, 0, 0, 0xC0}},
        {164.0L, {0x88, 0, 0, 0, 0, 0x24}},
        {1.0L + P2(-39), {0x81, 0x01, 0, 0, 0, 0}},  // lowest fraction bit in byte 1
        {1.0L + P2(-31), {0x81, 0, 0x01, 0, 0, 0}},
        {0.0L, {0, 0, 0, 0, 0, 0}},
        {-0.0L, {0, 0, 0, 0, 0, 0}},
        {P2(-128), {0x01, 0, 0, 0, 0, 0}},                         // the smallest
        {P2(127) - P2(87), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},  // the largest
        {-(P2(127) - P2(87)), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(double(c.value));
        Real48 r = ToReal48(c.value);
        EXPECT_EQ(BytesOf(r), c.bytes);
        EXPECT_EQ(ToExtended(FromBytes(c.bytes)), c.value);
    }
}

TEST(Real48, ExponentByteZeroIsZeroWhateverTheOtherBytes) {
    EXPECT_EQ(ToExtended(FromBytes({0, 0xFF, 0x12, 0x34, 0x56, 0xFF})), 0.0L);
    EXPECT_EQ(ToDouble(FromBytes({0, 0, 0, 0, 0, 0x80})), 0.0);
}

TEST(Real48, EveryBytePatternSurvivesARoundTrip) {
    // A walk through patterns with every exponent and varied fraction bits.
    uint32_t s = 12345;
    for (int i = 0; i < 5000; i++) {
        Bytes b;
        for (uint8_t& byte : b) {
            s = s * 134775813u + 1;
            byte = uint8_t(s >> 24);
        }
        b[0] = uint8_t(1 + i % 255);
        Real48 r = FromBytes(b);
        EXPECT_EQ(BytesOf(ToReal48(ToExtended(r))), b);
        EXPECT_EQ(Extended(ToDouble(r)), ToExtended(r));  // exact in a double too
    }
}

TEST(Real48, RoundsToFortyBitsHalfwayAwayFromZero) {
    const Extended ulp = P2(-39);  // of values in [1, 2)
    struct Case {
        Extended in, out;
    } cases[] = {
        {1.0L + ulp / 2, 1.0L + ulp},            // a tie: away, not to the even 1.0
        {1.0L + ulp / 2 - P2(-63), 1.0L},        // just below the tie
        {1.0L + ulp / 2 + P2(-63), 1.0L + ulp},  // just above
        {1.0L + 3 * ulp / 2, 1.0L + 2 * ulp},    // a tie from an odd last bit
        {1.0L + ulp + ulp / 2 - P2(-63), 1.0L + ulp},
        {2.0L - ulp / 2, 2.0L},  // the carry moves the exponent
        {2.0L - ulp / 2 - P2(-63), 2.0L - ulp},
        {0.1L, 0x1.999999999ap-4L},             // the dropped bits are above half: up
        {Extended(2) / 7, 0x1.2492492492p-2L},  // below half: down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(double(c.in));
        const Extended tail = c.in - c.out;
        ASSERT_LE(std::fabs(tail), ulp * std::fabs(c.out)) << "bad case";
        EXPECT_EQ(ToExtended(ToReal48(c.in)), c.out);
        EXPECT_EQ(ToExtended(ToReal48(-c.in)), -c.out);
    }
}

TEST(Real48, TheSmallestValueAndWhatBecomesZero) {
    const Extended smallest = P2(-128);
    const Extended below = smallest - P2(-168);  // has 40 bits but exponent byte 0
    struct Case {
        Extended in, out;
    } cases[] = {
        {smallest, smallest},
        {smallest + P2(-167), smallest + P2(-167)},  // its neighbour
        {smallest - P2(-169), smallest},             // the tie with below rounds up to it
        {below, 0.0L},
        {smallest / 2, 0.0L},
        {std::numeric_limits<Extended>::denorm_min(), 0.0L},
        {std::numeric_limits<Extended>::min(), 0.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(double(c.in));
        EXPECT_EQ(ToExtended(ToReal48(c.in)), c.out);
        EXPECT_EQ(ToExtended(ToReal48(-c.in)), -c.out);
    }
    EXPECT_EQ(BytesOf(ToReal48(-below)), (Bytes{0, 0, 0, 0, 0, 0}));
}

// The report goes to standard output; the child sends that to standard
// error, where the death test looks.
void StoreWithStdoutOnStderr(Extended e) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    ToReal48(e);
}

TEST(Real48DeathTest, TooLargeEndsTheProgramWithError205) {
    const Extended largest = P2(127) - P2(87);
    const Extended cases[] = {
        P2(127),
        -P2(127),
        largest + P2(86),  // the tie above the largest rounds up to 2^127
        P2(200),
        std::numeric_limits<Extended>::max(),
        std::numeric_limits<Extended>::infinity(),
        -std::numeric_limits<Extended>::infinity(),
        std::numeric_limits<Extended>::quiet_NaN(),
    };
    for (Extended e : cases) {
        SCOPED_TRACE(double(e));
        EXPECT_EXIT(StoreWithStdoutOnStderr(e), testing::ExitedWithCode(205),
                    testing::Eq("Runtime error 205 at 1000:0010.\r\n"));
    }
    // Just below the tie still fits.
    EXPECT_EQ(ToExtended(ToReal48(largest + P2(86) - P2(63))), largest);
}

TEST(Real48, TruncGoesTowardZero) {
    struct Case {
        Extended in;
        int32_t out;
    } cases[] = {
        {0.0L, 0},
        {0.99999L, 0},
        {-0.99999L, 0},
        {2.9L, 2},
        {-2.9L, -2},
        {319.99L, 319},
        {320.0L, 320},
        {-1.0L, -1},
        {164.036787L, 164},
        {2147483647.5L, 2147483647},
        {-2147483648.9L, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(Trunc(c.in), c.out) << double(c.in);
}

TEST(Real48, RoundGoesToNearestAndHalfwayToEven) {
    struct Case {
        Extended in;
        int32_t out;
    } cases[] = {
        {0.5L, 0},     {1.5L, 2},   {2.5L, 2},       {3.5L, 4},       {-0.5L, 0},
        {-1.5L, -2},   {-2.5L, -2}, {2.4999999L, 2}, {2.5000001L, 3}, {81.4587L, 81},
        {-0.0737L, 0}, {44.5L, 44}, {45.5L, 46},     {-44.6L, -45},   {0.49999999L, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Round(c.in), c.out) << double(c.in);
}

TEST(Real48, OutOfRangeWholeNumbersGiveTheIndefiniteValue) {
    // The x87's answer, instead of undefined behaviour, for values no caller makes.
    EXPECT_EQ(Trunc(P2(40)), INT32_MIN);
    EXPECT_EQ(Round(-P2(40)), INT32_MIN);
    EXPECT_EQ(Trunc(std::numeric_limits<Extended>::quiet_NaN()), INT32_MIN);
}

TEST(Real48, SineAndCosineInExtendedPrecision) {
    // Where a double would be off: sin of the extended Pi is the tiny rest of Pi.
    EXPECT_NEAR(double(SinX(Pi)), -5.0165576126683320235e-20, 1e-30);
    EXPECT_EQ(CosX(0), 1.0L);
    EXPECT_EQ(SinX(0), 0.0L);
    EXPECT_NEAR(double(SinX(Pi / 6)), 0.5, 1e-18);
}

}  // namespace
