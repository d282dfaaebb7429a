// SinX and CosX against MPFR rounded to a 64-bit significand, with zero
// differences allowed: every argument the game forms, random arguments over
// the range, and arguments next to multiples of pi/2. The tables of
// sincos.cpp are checked against MPFR too.
//   SPLASH_ARITH_FULL=1 raises the counts to those CI runs (10^6 random
//   arguments and 10^6 swinging frames).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "arith/real48.h"
#include "arith/sincos_tables.h"
#include "tests/arith/random_extended.h"
#include "tests/arith/trig_reference.h"

namespace {

bool Full() { return std::getenv("SPLASH_ARITH_FULL") != nullptr; }

std::string Show(ExtendedBits b) {
    char text[64];
    std::snprintf(text, sizeof text, "%04x:%016llx", b.signExponent, (unsigned long long)b.significand);
    return text;
}

bool Same(ExtendedBits a, ExtendedBits b) { return a.significand == b.significand && a.signExponent == b.signExponent; }

// Both functions of x against MPFR; counts the differences and reports the first few.
struct Tally {
    long checked = 0;
    long wrong = 0;
};

void Check(ExtendedBits x, Tally& t) {
    for (bool cosine : {false, true}) {
        const ExtendedBits mine = BitsOf(cosine ? CosX(FromBits(x)) : SinX(FromBits(x)));
        const ExtendedBits exact = reference::SinCos(x, cosine);
        t.checked++;
        if (!Same(mine, exact) && t.wrong++ < 5)
            ADD_FAILURE() << (cosine ? "cos " : "sin ") << Show(x) << ": " << Show(mine) << ", MPFR " << Show(exact);
    }
}

Extended Radians(Real48 degrees) { return ToExtended(degrees) * Pi / ToExtended(180); }

TEST(SinCosVsMpfr, TablesAreMpfrs) {
    for (int i = 0; i < sincos::TwoOverPiWords; i++) ASSERT_EQ(sincos::TwoOverPi[i], reference::TwoOverPiWord(i)) << i;
    for (int i = 0; i < sincos::PiQuarterWords; i++) ASSERT_EQ(sincos::PiQuarter[i], reference::PiQuarterWord(i)) << i;
    for (int i = 0; i < sincos::TablePoints; i++) {
        uint64_t s[2], c[2];
        reference::TableEntry(i, false, s);
        reference::TableEntry(i, true, c);
        EXPECT_TRUE(s[0] == sincos::SinTable[i][0] && s[1] == sincos::SinTable[i][1]) << i;
        if (i > 0) {
            EXPECT_TRUE(c[0] == sincos::CosTable[i][0] && c[1] == sincos::CosTable[i][1]) << i;
        }
    }
}

TEST(SinCosVsMpfr, PiIsTheNearest) {
    mpfr_t pi;
    mpfr_init2(pi, 64);
    mpfr_const_pi(pi, MPFR_RNDN);
    EXPECT_TRUE(Same(BitsOf(Pi), reference::BitsOfExact(pi)));
    mpfr_clear(pi);
}

TEST(SinCosVsMpfr, TheSwingTerms) {
    Tally t;
    for (int k = 0; k < 256; k++) Check(BitsOf(ToExtended(k) * Pi / ToExtended(128)), t);
    EXPECT_EQ(t.wrong, 0) << "of " << t.checked;
}

TEST(SinCosVsMpfr, TheSplashAndRelaunchAngles) {
    Tally t;
    for (int r = 0; r <= 100; r++) Check(BitsOf(Radians(ToReal48(ToExtended(85) + ToExtended(r) / ToExtended(10)))), t);
    // Relaunches: 90 - r + 15 for r below 30, and 75 beside them.
    for (int a = 75; a <= 105; a++) Check(BitsOf(Radians(ToReal48(ToExtended(a)))), t);
    EXPECT_EQ(t.wrong, 0) << "of " << t.checked;
    EXPECT_EQ(t.checked, 2 * (101 + 31));
}

TEST(SinCosVsMpfr, TheAnglesOfTheSwingingFrames) {
    // The angle as AimAndLaunch swings it, frame by frame, with no key pressed:
    // its needle takes sin and cos of every angle, a launch would too.
    const long frames = Full() ? 1000000 : 100000;
    Real48 angle = ToReal48(ToExtended(0));
    uint8_t counter = 0;
    std::set<std::pair<uint64_t, uint16_t>> seen;
    Tally t;
    for (long f = 0; f < frames; f++) {
        const Extended term = SinX(ToExtended(counter) * Pi / ToExtended(128));
        angle = ToReal48(ToExtended(angle) + ToExtended(5) * term);
        counter = uint8_t(counter + 5);
        const ExtendedBits x = BitsOf(Radians(angle));
        if (seen.insert({x.significand, x.signExponent}).second) Check(x, t);
    }
    EXPECT_EQ(t.wrong, 0) << "of " << t.checked;
    std::printf("%ld frames, %zu different angles\n", frames, seen.size());
}

TEST(SinCosVsMpfr, RandomArgumentsBelowTwoToTheTen) {
    const long count = Full() ? 1000000 : 100000;
    randomext::Source s{2024};
    Tally t;
    for (long i = 0; i < count; i++) {
        // Exponents -40 .. 9 evenly, then the significand at random.
        const int e = -40 + randomext::Below(s, 50);
        const uint16_t field = uint16_t((e + extended::Bias) | randomext::Sign(s));
        Check(ExtendedBits{randomext::Next(s) | extended::IntegerBit, field}, t);
    }
    EXPECT_EQ(t.wrong, 0) << "of " << t.checked;
}

TEST(SinCosVsMpfr, ArgumentsOfEveryOtherSize) {
    // Tiny, subnormal and zero arguments, and large ones up to the largest finite.
    const long count = Full() ? 200000 : 20000;
    randomext::Source s{77};
    Tally t;
    for (long i = 0; i < count; i++) {
        const int kind = randomext::Below(s, 4);
        ExtendedBits x;
        if (kind == 0)
            x = ExtendedBits{randomext::Next(s) >> randomext::Below(s, 64), randomext::Sign(s)};  // 0 or subnormal
        else if (kind == 1)
            x = ExtendedBits{randomext::Next(s) | extended::IntegerBit,
                             uint16_t((1 + randomext::Below(s, extended::Bias - 40)) | randomext::Sign(s))};
        else
            x = ExtendedBits{randomext::Next(s) | extended::IntegerBit,
                             uint16_t((extended::Bias + 10 + randomext::Below(s, 0x7FFE - extended::Bias - 10)) |
                                      randomext::Sign(s))};
        Check(x, t);
    }
    EXPECT_EQ(t.wrong, 0) << "of " << t.checked;
}

TEST(SinCosVsMpfr, ArgumentsNextToMultiplesOfHalfPi) {
    // The Extended nearest to k pi/2 and its neighbours, where the reduced
    // argument is smallest and the fast path gives way to the slow one.
    Tally t;
    mpfr_t v;
    mpfr_init2(v, 64);
    auto around = [&](long k, int steps) {
        mpfr_t exact;
        mpfr_init2(exact, 256);
        mpfr_const_pi(exact, MPFR_RNDN);
        mpfr_mul_si(exact, exact, k, MPFR_RNDN);
        mpfr_div_2ui(exact, exact, 1, MPFR_RNDN);
        mpfr_set(v, exact, MPFR_RNDN);
        mpfr_clear(exact);
        const ExtendedBits nearest = reference::BitsOfExact(v);
        for (int j = -steps; j <= steps; j++) {
            const ExtendedBits x{nearest.significand + uint64_t(int64_t(j)), nearest.signExponent};
            if (!(x.significand & extended::IntegerBit)) continue;  // across a binade: left out
            Check(x, t);
            Check(ExtendedBits{x.significand, uint16_t(x.signExponent ^ 0x8000)}, t);
        }
    };
    for (long k = 1; k <= 1400; k++) around(k, 2);  // every multiple below 2^11
    randomext::Source s{31};
    const int far = Full() ? 20000 : 2000;
    for (int i = 0; i < far; i++) around(long(randomext::Next(s) >> (1 + randomext::Below(s, 50))), 1);
    mpfr_clear(v);
    EXPECT_EQ(t.wrong, 0) << "of " << t.checked;
}

TEST(SinCosVsMpfr, NaNAndInfinitiesGiveTheNaN) {
    const ExtendedBits cases[] = {extended::DefaultNaN, extended::Infinity, {extended::IntegerBit, 0xFFFF}};
    for (const ExtendedBits& x : cases) {
        EXPECT_TRUE(Same(BitsOf(SinX(FromBits(x))), extended::DefaultNaN));
        EXPECT_TRUE(Same(BitsOf(CosX(FromBits(x))), extended::DefaultNaN));
    }
}

}  // namespace
