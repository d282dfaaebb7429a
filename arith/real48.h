// real48.h - the 6-byte real that holds every stored physics value.
//
// Arithmetic is done in Extended (arith/extended.h: 64-bit significand, round
// to nearest even) and each result is rounded to a Real48 when stored:
//
//   p.vy = ToReal48(ToExtended(p.vy) + ToExtended(p.ay) * TimeStep);
//
// Layout: byte 0 the exponent (bias 129, 0 means the value 0), bytes 1..5 the
// 39 fraction bits below an implicit leading 1, least significant byte first,
// and the sign in bit 7 of byte 5. 40 significant bits.
#pragma once

#include <array>
#include <cstdint>

#include "arith/extended.h"

struct Real48 {
    uint8_t bytes[6];
};

// Exact: every Real48 is an Extended (and a double).
inline Extended ToExtended(Real48 r);
// Rounds to 40 significant bits, halfway cases away from zero. A magnitude that
// rounds below 2^-128 becomes 0; one of 2^127 or more (or not a number) ends the
// program with run-time error 205.
inline Real48 ToReal48(Extended e);
// Convenience for tests and traces: the exact value as a double.
double ToDouble(Real48 r);

// Whole numbers from reals (the caller keeps them in range).
inline int32_t Trunc(Extended e);  // toward zero
int32_t Round(Extended e);         // to nearest, halfway to the even one

// The Extended nearest to pi: angles become radians as angle * Pi / 180.
constexpr Extended Pi = ExtendedConstant(0xC90FDAA22168C235, 1);

// ---------------------------------------------------------------- inline conversions
//
// Every particle step makes a dozen of these conversions. Inline, the value
// stays in the FPU on the hardware path; out of line, each Extended argument
// would go through memory, which costs more than the conversion itself. They
// work on the bits of the Extended (arith/extended.h).

namespace real48 {

constexpr int ExponentBias = 129;  // exponent byte of 1.0: 1.f * 2^(byte - 129)
constexpr int FractionBits = 39;
constexpr int ExtendedBias = extended::Bias;
constexpr uint64_t IntegerBit = extended::IntegerBit;

#if !SPLASH_SOFT_EXTENDED
// 2^(byte - 129 - 39), the weight of the lowest of the 40 significant bits.
// A double holds each exactly, and a product with one is exact.
constexpr std::array<double, 256> MakeLowestBitWeights() {
    std::array<double, 256> w{};
    for (int byte = 1; byte < 256; byte++) {
        double v = 1;
        for (int k = byte - ExponentBias - FractionBits; k > 0; k--) v *= 2;
        for (int k = byte - ExponentBias - FractionBits; k < 0; k++) v /= 2;
        w[size_t(byte)] = v;
    }
    return w;
}
inline constexpr std::array<double, 256> LowestBitWeight = MakeLowestBitWeights();
#endif

// Run-time error 205.
[[noreturn]] void StoreOverflow();
// Infinities, NaNs and the x87's odd encodings, which no arithmetic makes.
Real48 StoreUnusual(ExtendedBits b);
int32_t TruncUnusual(ExtendedBits b);

// |value| = significand * 2^(exponent - 64), the significand's top bit set.
inline Real48 Pack(bool negative, uint64_t significand, int exponent) {
    Real48 r{};
    // Keep 40 bits; the 24 dropped ones decide, a half going away from zero.
    uint64_t kept = significand >> 24;
    if (significand & 0x800000) kept++;
    if (kept >> 40) {  // rounded up to the next power of two
        kept >>= 1;
        exponent++;
    }
    // Now |value| = kept * 2^(exponent - 40) = 1.f * 2^(exponent - 1).
    const int biased = exponent - 1 + ExponentBias;
    if (biased > 255) StoreOverflow();
    if (biased < 1) return r;  // below 2^-128: no smaller reals exist
    r.bytes[0] = uint8_t(biased);
    const uint64_t fraction = kept & ((uint64_t(1) << FractionBits) - 1);
    for (int i = 1; i <= 5; i++) r.bytes[i] = uint8_t(fraction >> (8 * (i - 1)));
    if (negative) r.bytes[5] |= 0x80;
    return r;
}

}  // namespace real48

inline Extended ToExtended(Real48 r) {
    using namespace real48;
    if (r.bytes[0] == 0) return ToExtended(0);
    uint64_t fraction = 0;
    for (int i = 5; i >= 1; i--) fraction = (fraction << 8) | r.bytes[i];
    const bool negative = (fraction >> FractionBits) & 1;  // bit 7 of byte 5
    fraction &= (uint64_t(1) << FractionBits) - 1;
    const uint64_t significand = (uint64_t(1) << FractionBits) | fraction;
#if SPLASH_SOFT_EXTENDED
    // 1.f * 2^(byte - 129), the 40 bits at the top of the 64.
    const int field = r.bytes[0] - ExponentBias + ExtendedBias;
    return FromBits(
        ExtendedBits{significand << (63 - FractionBits), uint16_t(field | (negative ? extended::SignBit : 0))});
#else
    // From a whole number, which reaches the FPU through a plain 64-bit load.
    const int64_t whole = int64_t(significand);
    return Extended(negative ? -whole : whole) * LowestBitWeight[r.bytes[0]];
#endif
}

inline Real48 ToReal48(Extended e) {
    using namespace real48;
    const ExtendedBits b = BitsOf(e);
    const int field = b.signExponent & extended::MaxField;
    if (field != 0 && field != extended::MaxField && (b.significand & IntegerBit))
        return Pack(b.signExponent >> 15, b.significand, field - ExtendedBias + 1);
    if (field == 0) return Real48{};  // zero (-0 too) and the subnormals, far below 2^-128
    return StoreUnusual(b);
}

inline int32_t Trunc(Extended e) {
    using namespace real48;
    const ExtendedBits b = BitsOf(e);
    const int field = b.signExponent & extended::MaxField;
    if (field == 0) return 0;  // zero or subnormal
    if (!(b.significand & IntegerBit)) return TruncUnusual(b);
    const int power = field - ExtendedBias;  // |e| in [2^power, 2^(power+1))
    if (power < 0) return 0;
    // 2^31 and more, or NaN: the x87's "indefinite" value, INT32_MIN, which is
    // also the right answer for the negative values that truncate to -2^31.
    if (power >= 31) return INT32_MIN;
    const int32_t whole = int32_t(b.significand >> (63 - power));
    return b.signExponent >> 15 ? -whole : whole;
}
