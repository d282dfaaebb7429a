// real48.cpp - storing Extended results as 6-byte reals, and back.
#include "game/real48.h"

#include <climits>
#include <cmath>

#include "imagefiles/fatal.h"

// Exponent byte of 1.0: the value is 1.f * 2^(byte - ExponentBias).
constexpr int ExponentBias = 129;
constexpr int FractionBits = 39;

Extended ToExtended(Real48 r) {
    if (r.bytes[0] == 0) return 0.0L;
    uint64_t fraction = 0;
    for (int i = 5; i >= 1; i--) fraction = (fraction << 8) | r.bytes[i];
    const bool negative = (fraction >> FractionBits) & 1;  // bit 7 of byte 5
    fraction &= (uint64_t(1) << FractionBits) - 1;
    const uint64_t significand = (uint64_t(1) << FractionBits) | fraction;
    const Extended magnitude = std::ldexp(Extended(significand), int(r.bytes[0]) - ExponentBias - FractionBits);
    return negative ? -magnitude : magnitude;
}

Real48 ToReal48(Extended e) {
    if (!std::isfinite(e)) RuntimeError(205, place::StoreReal);
    Real48 r{};
    if (e == 0) return r;  // -0 too: exponent byte 0 is the only zero
    const bool negative = std::signbit(e);
    int exponent = 0;
    // e = m * 2^exponent with 0.5 <= |m| < 1; |m| * 2^64 is the whole 64-bit significand.
    const Extended m = std::frexp(std::fabs(e), &exponent);
    const uint64_t significand = uint64_t(std::ldexp(m, 64));
    // Keep 40 bits; the 24 dropped ones decide, a half going away from zero.
    uint64_t kept = significand >> 24;
    if (significand & 0x800000) kept++;
    if (kept >> 40) {  // rounded up to the next power of two
        kept >>= 1;
        exponent++;
    }
    // Now |value| = kept * 2^(exponent - 40) = 1.f * 2^(exponent - 1).
    const int biased = exponent - 1 + ExponentBias;
    if (biased > 255) RuntimeError(205, place::StoreReal);
    if (biased < 1) return r;  // below 2^-128: no smaller reals exist
    r.bytes[0] = uint8_t(biased);
    const uint64_t fraction = kept & ((uint64_t(1) << FractionBits) - 1);
    for (int i = 1; i <= 5; i++) r.bytes[i] = uint8_t(fraction >> (8 * (i - 1)));
    if (negative) r.bytes[5] |= 0x80;
    return r;
}

double ToDouble(Real48 r) { return double(ToExtended(r)); }

// Beyond the 32-bit range the x87's integer store gives its "indefinite" value;
// this keeps that instead of leaving the conversion undefined.
constexpr int32_t IntegerIndefinite = INT32_MIN;

static bool FitsInt32(Extended e) { return e > -2147483649.0L && e < 2147483648.0L; }

int32_t Trunc(Extended e) {
    if (!FitsInt32(e)) return IntegerIndefinite;
    return int32_t(e);
}

int32_t Round(Extended e) {
    // The program never leaves round-to-nearest-even, the x87's default.
    const Extended rounded = std::nearbyint(e);
    if (!(rounded >= -2147483648.0L && rounded <= 2147483647.0L)) return IntegerIndefinite;
    return int32_t(rounded);
}

Extended SinX(Extended r) { return std::sin(r); }
Extended CosX(Extended r) { return std::cos(r); }
