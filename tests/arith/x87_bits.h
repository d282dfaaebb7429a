// x87_bits.h - the x87 long double and the bits of an Extended, one into the
// other, for the checks against the hardware (x86-64 only).
#pragma once

#include <cstring>
#include <limits>

#include "arith/extended.h"

static_assert(std::numeric_limits<long double>::digits == 64, "the checks against the x87 need its long double");

inline long double Hard(ExtendedBits b) {
    long double v = 0;
    std::memcpy(&v, &b.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &b.signExponent, 2);
    return v;
}

inline ExtendedBits Bits(long double v) {
    ExtendedBits b;
    std::memcpy(&b.significand, &v, 8);
    std::memcpy(&b.signExponent, reinterpret_cast<const unsigned char*>(&v) + 8, 2);
    return b;
}
