// longdouble.h - tests write their values as long double literals and compare
// long doubles; these two carry them over to the game's Extended and back.
// long double has at least the 64-bit significand and the 15-bit exponent of
// Extended on every target the tests run on (x87, and binary128 elsewhere),
// so Ld is exact, and so is Lit for every literal of at most 64 bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "arith/extended.h"

#if SPLASH_SOFT_EXTENDED

// The nearest Extended, ties to even (literals are finite).
inline Extended Lit(long double v) {
    if (std::isnan(v)) return FromBits(extended::DefaultNaN);
    const uint16_t sign = std::signbit(v) ? 0x8000 : 0;
    if (std::isinf(v)) return FromBits(ExtendedBits{extended::Infinity.significand, uint16_t(0x7FFF | sign)});
    if (v == 0) return FromBits(ExtendedBits{0, sign});
    int exponent;
    const long double m = std::frexp(std::fabs(v), &exponent);  // [1/2, 1)
    const long double scaled = std::ldexp(m, 64);
    uint64_t significand = uint64_t(scaled);
    const long double rest = scaled - (long double)significand;
    if (rest > 0.5L || (rest == 0.5L && (significand & 1))) {
        significand++;
        if (significand == 0) {
            significand = uint64_t(1) << 63;
            exponent++;
        }
    }
    int field = exponent - 1 + extended::Bias;
    if (field < 1) {  // subnormal: the tests' literals are exact there
        significand = 1 - field < 64 ? significand >> (1 - field) : 0;
        field = 0;
    }
    return FromBits(ExtendedBits{significand, uint16_t(field | sign)});
}

inline long double Ld(Extended e) {
    const ExtendedBits b = BitsOf(e);
    const int field = b.signExponent & 0x7FFF;
    const bool negative = b.signExponent & 0x8000;
    long double v;
    if (field == 0x7FFF)
        v = b.significand << 1 ? std::numeric_limits<long double>::quiet_NaN()
                               : std::numeric_limits<long double>::infinity();
    else
        v = std::ldexp((long double)b.significand, (field == 0 ? 1 : field) - extended::Bias - 63);
    return negative ? -v : v;
}

#else

inline Extended Lit(long double v) { return v; }
inline long double Ld(Extended e) { return e; }

#endif
