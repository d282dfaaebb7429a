// The 6-byte reals: byte layout, rounding when stored, the range and its
// ends, and the whole numbers made from reals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <limits>

#include "arith/real48.h"
#include "tests/support/longdouble.h"

namespace {

using Bytes = std::array<uint8_t, 6>;

Bytes BytesOf(Real48 r) { return {r.bytes[0], r.bytes[1], r.bytes[2], r.bytes[3], r.bytes[4], r.bytes[5]}; }

Real48 FromBytes(Bytes b) {
    Real48 r;
    for (int i = 0; i < 6; i++) r.bytes[i] = b[i];
    return r;
}

// 2^n
long double P2(int n) { return std::ldexp(1.0L, n); }

// The ends of the Extended range, as long doubles (exact on every target).
long double Smallest() { return Ld(FromBits(ExtendedBits{1, 0})); }
long double SmallestNormal() { return Ld(FromBits(ExtendedBits{uint64_t(1) << 63, 1})); }
long double Largest() { return Ld(FromBits(ExtendedBits{~uint64_t(0), 0x7FFE})); }

TEST(Real48, ByteLayout) {
    struct Case {
        long double value;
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
        Real48 r = ToReal48(Lit(c.value));
        EXPECT_EQ(BytesOf(r), c.bytes);
        EXPECT_EQ(Ld(ToExtended(FromBytes(c.bytes))), c.value);
    }
}

TEST(Real48, ExponentByteZeroIsZeroWhateverTheOtherBytes) {
    EXPECT_EQ(Ld(ToExtended(FromBytes({0, 0xFF, 0x12, 0x34, 0x56, 0xFF}))), 0.0L);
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
        EXPECT_EQ((long double)ToDouble(r), Ld(ToExtended(r)));  // exact in a double too
    }
}

TEST(Real48, RoundsToFortyBitsHalfwayAwayFromZero) {
    const long double ulp = P2(-39);  // of values in [1, 2)
    struct Case {
        long double in, out;
    } cases[] = {
        {1.0L + ulp / 2, 1.0L + ulp},            // a tie: away, not to the even 1.0
        {1.0L + ulp / 2 - P2(-63), 1.0L},        // just below the tie
        {1.0L + ulp / 2 + P2(-63), 1.0L + ulp},  // just above
        {1.0L + 3 * ulp / 2, 1.0L + 2 * ulp},    // a tie from an odd last bit
        {1.0L + ulp + ulp / 2 - P2(-63), 1.0L + ulp},
        {2.0L - ulp / 2, 2.0L},  // the carry moves the exponent
        {2.0L - ulp / 2 - P2(-63), 2.0L - ulp},
        {0.1L, 0x1.999999999ap-4L},                               // the dropped bits are above half: up
        {Ld(ToExtended(2) / ToExtended(7)), 0x1.2492492492p-2L},  // below half: down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(double(c.in));
        const long double tail = c.in - c.out;
        ASSERT_LE(std::fabs(tail), ulp * std::fabs(c.out)) << "bad case";
        EXPECT_EQ(Ld(ToExtended(ToReal48(Lit(c.in)))), c.out);
        EXPECT_EQ(Ld(ToExtended(ToReal48(Lit(-c.in)))), -c.out);
    }
}

TEST(Real48, TheSmallestValueAndWhatBecomesZero) {
    const long double smallest = P2(-128);
    const long double below = smallest - P2(-168);  // has 40 bits but exponent byte 0
    struct Case {
        long double in, out;
    } cases[] = {
        {smallest, smallest},
        {smallest + P2(-167), smallest + P2(-167)},  // its neighbour
        {smallest - P2(-169), smallest},             // the tie with below rounds up to it
        {below, 0.0L},
        {smallest / 2, 0.0L},
        {Smallest(), 0.0L},
        {SmallestNormal(), 0.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(double(c.in));
        EXPECT_EQ(Ld(ToExtended(ToReal48(Lit(c.in)))), c.out);
        EXPECT_EQ(Ld(ToExtended(ToReal48(Lit(-c.in)))), -c.out);
    }
    EXPECT_EQ(BytesOf(ToReal48(Lit(-below))), (Bytes{0, 0, 0, 0, 0, 0}));
}

// The report goes to standard output; the child sends that to standard
// error, where the death test looks.
void StoreWithStdoutOnStderr(long double e) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    ToReal48(Lit(e));
}

TEST(Real48DeathTest, TooLargeEndsTheProgramWithError205) {
    const long double largest = P2(127) - P2(87);
    const long double cases[] = {
        P2(127),
        -P2(127),
        largest + P2(86),  // the tie above the largest rounds up to 2^127
        P2(200),
        Largest(),
        std::numeric_limits<long double>::infinity(),
        -std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN(),
    };
    for (long double e : cases) {
        SCOPED_TRACE(double(e));
        EXPECT_EXIT(StoreWithStdoutOnStderr(e), testing::ExitedWithCode(205),
                    testing::Eq("Runtime error 205 at 1000:0010.\r\n"));
    }
    // Just below the tie still fits.
    EXPECT_EQ(Ld(ToExtended(ToReal48(Lit(largest + P2(86) - P2(63))))), largest);
}

TEST(Real48, TruncGoesTowardZero) {
    struct Case {
        long double in;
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
    for (const Case& c : cases) EXPECT_EQ(Trunc(Lit(c.in)), c.out) << double(c.in);
}

TEST(Real48, RoundGoesToNearestAndHalfwayToEven) {
    struct Case {
        long double in;
        int32_t out;
    } cases[] = {
        {0.5L, 0},     {1.5L, 2},   {2.5L, 2},       {3.5L, 4},       {-0.5L, 0},
        {-1.5L, -2},   {-2.5L, -2}, {2.4999999L, 2}, {2.5000001L, 3}, {81.4587L, 81},
        {-0.0737L, 0}, {44.5L, 44}, {45.5L, 46},     {-44.6L, -45},   {0.49999999L, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Round(Lit(c.in)), c.out) << double(c.in);
}

TEST(Real48, OutOfRangeWholeNumbersGiveTheIndefiniteValue) {
    // The x87's answer, instead of undefined behaviour, for values no caller makes.
    EXPECT_EQ(Trunc(Lit(P2(40))), INT32_MIN);
    EXPECT_EQ(Round(Lit(-P2(40))), INT32_MIN);
    EXPECT_EQ(Trunc(FromBits(extended::DefaultNaN)), INT32_MIN);
    EXPECT_EQ(Round(FromBits(extended::Infinity)), INT32_MIN);
}

TEST(Real48, SineAndCosineInExtendedPrecision) {
    // Where a double would be off: sin of the extended Pi is the tiny rest of Pi.
    EXPECT_NEAR(double(Ld(SinX(Pi))), -5.0165576126683320235e-20, 1e-30);
    EXPECT_EQ(Ld(CosX(ToExtended(0))), 1.0L);
    EXPECT_EQ(Ld(SinX(ToExtended(0))), 0.0L);
    EXPECT_NEAR(double(Ld(SinX(Pi / ToExtended(6)))), 0.5, 1e-18);
}

}  // namespace
