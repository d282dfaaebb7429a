// The random generator: its exact sequence, its range and its seeding.
#include <gtest/gtest.h>

#include <set>

#include "platform/platform.h"

struct Draw {
    uint16_t n;
    uint32_t state;  // RandSeed after the draw
    uint16_t value;
};

// The four draws form one chain, each starting from the state the one before left. From seed 0 the
// first state is 1; the second is 134775813 + 1 = 0x08088406, and times 65535, shifted right by
// 32, that gives 2056.
struct SeedCase {
    uint32_t seed;
    Draw draws[4];
};

// Worked out with 64-bit arithmetic outside the program:
// s' = (s * 134775813 + 1) mod 2^32, value = (s' * n) >> 32.
static const SeedCase SeedCases[] = {
    {0x00000000u, {{1, 0x00000001u, 0}, {65535, 0x08088406u, 2056}, {100, 0xDC6DAC1Fu, 86}, {2, 0x33DC589Cu, 0}}},
    {0x00000001u, {{320, 0x08088406u, 10}, {200, 0xDC6DAC1Fu, 172}, {65535, 0x33DC589Cu, 13276}, {7, 0x45DE2B0Du, 1}}},
    {0x12345678u, {{20, 0xCB5B9059u, 15}, {65535, 0x79FFB5BEu, 31231}, {1000, 0xD9A484B7u, 850}, {3, 0xF25CF394u, 2}}},
    {0xFFFFFFFFu, {{65535, 0xF7F77BFCu, 63478}, {10, 0x33A35BEDu, 2}, {256, 0x84FEFFA2u, 132}, {50, 0x21DA862Bu, 6}}},
};

TEST(Random, SequenceFromFixedSeeds) {
    for (const SeedCase& c : SeedCases) {
        RandSeed = c.seed;
        for (const Draw& d : c.draws) {
            SCOPED_TRACE(testing::Message() << "seed " << c.seed << " n " << d.n);
            EXPECT_EQ(Random(d.n), d.value);
            // The state is checked as well because a small n hides errors: with n = 1 the value is
            // 0 whatever the state.
            EXPECT_EQ(RandSeed, d.state);
        }
    }
}

TEST(Random, StaysBelowNAndReachesTheTop) {
    // 65535 is the hardest case for reaching the top: about three hits are expected in 200000
    // draws. The fixed seed makes the outcome repeatable.
    for (uint16_t n : {uint16_t(1), uint16_t(2), uint16_t(3), uint16_t(20), uint16_t(320), uint16_t(65535)}) {
        RandSeed = 0xDEADBEEFu;
        uint16_t top = 0;
        std::set<uint16_t> seen;
        for (int i = 0; i < 200000; i++) {
            uint16_t v = Random(n);
            ASSERT_LT(v, n) << "n " << n;
            if (v > top) top = v;
            // The set stops growing at 64 entries to keep the loop cheap. For n below 64 it must
            // still hold each possible value, for example all 20 for n = 20.
            if (seen.size() < 64) seen.insert(v);
        }
        EXPECT_EQ(top, n - 1) << "n " << n;
        EXPECT_EQ(seen.size(), std::min<size_t>(n, 64)) << "n " << n;
    }
}

TEST(Random, ZeroGivesZeroButStillAdvances) {
    RandSeed = 0x12345678u;
    EXPECT_EQ(Random(0), 0);
    // The same state as after the first draw from this seed in SeedCases, so the step does not
    // depend on n.
    EXPECT_EQ(RandSeed, 0xCB5B9059u);
}

TEST(Random, RandomizeTakesTheFixedSeed) {
    RandomSeedFixed = true;
    RandomSeedValue = 0xCAFEF00Du;
    RandSeed = 1;
    Randomize();
    EXPECT_EQ(RandSeed, 0xCAFEF00Du);
    // Zero counts as a seed like any other: RandomSeedFixed decides, not the value.
    RandomSeedValue = 0;
    Randomize();
    EXPECT_EQ(RandSeed, 0u);
    // The flag is global and would otherwise carry over into later tests.
    RandomSeedFixed = false;
}

TEST(Random, RandomizeTakesTheClockWithCxLow) {
    RandomSeedFixed = false;
    // Retried when the clock moves to another minute or wraps its hundredths.
    for (int attempt = 0; attempt < 100; attempt++) {
        uint16_t cx0, dx0, cx1, dx1;
        // One reading before and one after enclose the time Randomize saw. The seed holds cx in
        // its low word and dx in its high word, and dx must lie between the two readings.
        GetTime(cx0, dx0);
        Randomize();
        GetTime(cx1, dx1);
        if (cx0 != cx1 || dx0 > dx1) continue;
        EXPECT_EQ(RandSeed & 0xFFFFu, cx0);
        uint16_t dx = uint16_t(RandSeed >> 16);
        EXPECT_GE(dx, dx0);
        EXPECT_LE(dx, dx1);
        return;
    }
    FAIL() << "the clock never held still for one call";
}
