// random.cpp - the random generator: a 32-bit linear congruential state,
// seeded from the clock (or from a fixed value for a repeatable run).
#include "platform/platform.h"

uint32_t RandSeed;
bool RandomSeedFixed;
uint32_t RandomSeedValue;

void Randomize() {
    if (RandomSeedFixed) {
        RandSeed = RandomSeedValue;
        return;
    }
    uint16_t cx, dx;
    GetTime(cx, dx);
    RandSeed = uint32_t(dx) << 16 | cx;
}

uint16_t Random(uint16_t n) {
    RandSeed = RandSeed * 134775813u + 1u;
    return uint16_t((uint64_t(RandSeed) * n) >> 32);
}
