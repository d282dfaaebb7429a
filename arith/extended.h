// extended.h - Extended, the arithmetic of the physics.
//
// A binary floating-point format with a 64-bit significand (its leading 1
// explicit) and a 15-bit exponent, bias 16383: the x87's 80-bit layout. Every
// operation rounds to nearest with ties to even; results below 2^-16382 are
// subnormal (gradual underflow), too large ones are infinities, and every
// invalid operation (inf - inf, 0 * inf, 0 / 0, inf / inf, a NaN operand)
// gives one NaN, the negative quiet NaN with significand 0xC000000000000000.
//
// Two implementations give the same bits. Where long double is the x87 format
// the hardware does the work; everywhere else (and with -DSPLASH_SOFT_EXTENDED=ON)
// the functions Soft* below do it with 128-bit integers. The Soft* functions
// exist in every build, so that tests can hold them against the hardware.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if !defined(__SIZEOF_INT128__)
#error "Splash's arithmetic needs a compiler with unsigned __int128 (GCC or Clang on a 64-bit target)"
#endif

// The bits of an Extended: a finite nonzero value is
//   significand * 2^(field - 16383 - 63)   for field = 1 .. 32766,
//   significand * 2^(1 - 16383 - 63)       for field 0 (zero and the subnormals),
// where field = signExponent & 0x7FFF and the sign is bit 15. Field 0x7FFF
// holds the infinities (significand 0x8000000000000000) and the NaN.
struct ExtendedBits {
    uint64_t significand;
    uint16_t signExponent;
};

namespace extended {
constexpr int Bias = 16383;
constexpr int MaxField = 0x7FFF;
constexpr uint16_t SignBit = 0x8000;
constexpr uint64_t IntegerBit = uint64_t(1) << 63;
constexpr ExtendedBits DefaultNaN = {0xC000000000000000, 0xFFFF};
constexpr ExtendedBits Infinity = {IntegerBit, MaxField};

// n exactly.
constexpr ExtendedBits FromInteger(int64_t n) {
    if (n == 0) return ExtendedBits{0, 0};
    const uint64_t magnitude = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    const int shift = std::countl_zero(magnitude);
    const int field = Bias + 63 - shift;
    return ExtendedBits{magnitude << shift, uint16_t(field | (n < 0 ? SignBit : 0))};
}
}  // namespace extended

ExtendedBits SoftAdd(ExtendedBits a, ExtendedBits b);
ExtendedBits SoftSub(ExtendedBits a, ExtendedBits b);
ExtendedBits SoftMul(ExtendedBits a, ExtendedBits b);
ExtendedBits SoftDiv(ExtendedBits a, ExtendedBits b);
bool SoftEqual(ExtendedBits a, ExtendedBits b);  // false if either is NaN; -0 == +0
bool SoftLess(ExtendedBits a, ExtendedBits b);   // false if either is NaN
ExtendedBits SoftFromDouble(double d);           // exact
double SoftToDouble(ExtendedBits e);             // to nearest, ties to even

#if SPLASH_SOFT_EXTENDED

using Extended = ExtendedBits;

inline Extended operator+(Extended a, Extended b) { return SoftAdd(a, b); }
inline Extended operator-(Extended a, Extended b) { return SoftSub(a, b); }
inline Extended operator*(Extended a, Extended b) { return SoftMul(a, b); }
inline Extended operator/(Extended a, Extended b) { return SoftDiv(a, b); }
inline Extended operator-(Extended a) {
    a.signExponent ^= extended::SignBit;
    return a;
}
inline Extended& operator+=(Extended& a, Extended b) { return a = SoftAdd(a, b); }
inline Extended& operator-=(Extended& a, Extended b) { return a = SoftSub(a, b); }
inline Extended& operator*=(Extended& a, Extended b) { return a = SoftMul(a, b); }
inline Extended& operator/=(Extended& a, Extended b) { return a = SoftDiv(a, b); }
inline bool operator==(Extended a, Extended b) { return SoftEqual(a, b); }
inline bool operator!=(Extended a, Extended b) { return !SoftEqual(a, b); }
inline bool operator<(Extended a, Extended b) { return SoftLess(a, b); }
inline bool operator>(Extended a, Extended b) { return SoftLess(b, a); }
inline bool operator<=(Extended a, Extended b) { return SoftLess(a, b) || SoftEqual(a, b); }
inline bool operator>=(Extended a, Extended b) { return SoftLess(b, a) || SoftEqual(a, b); }

inline ExtendedBits BitsOf(Extended e) { return e; }
inline Extended FromBits(ExtendedBits b) { return b; }
constexpr Extended ToExtended(int32_t n) { return extended::FromInteger(n); }
inline Extended FromDouble(double d) { return SoftFromDouble(d); }
inline double ToDouble(Extended e) { return SoftToDouble(e); }

#else

#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 && std::endian::native == std::endian::little,
              "the hardware Extended needs the x87 long double; configure with -DSPLASH_SOFT_EXTENDED=ON");

using Extended = long double;

inline ExtendedBits BitsOf(Extended e) {
    unsigned char bytes[sizeof(Extended)];
    std::memcpy(bytes, &e, sizeof e);
    ExtendedBits b;
    std::memcpy(&b.significand, bytes, 8);
    std::memcpy(&b.signExponent, bytes + 8, 2);
    return b;
}
inline Extended FromBits(ExtendedBits b) {
    unsigned char bytes[sizeof(Extended)] = {};
    std::memcpy(bytes, &b.significand, 8);
    std::memcpy(bytes + 8, &b.signExponent, 2);
    Extended e;
    std::memcpy(&e, bytes, sizeof e);
    return e;
}
constexpr Extended ToExtended(int32_t n) { return Extended(n); }
inline Extended FromDouble(double d) { return Extended(d); }
inline double ToDouble(Extended e) { return double(e); }

#endif

// A real number reaches Extended only through ExtendedConstant or FromDouble,
// never by a silent cut to an integer.
Extended ToExtended(double) = delete;
Extended ToExtended(long double) = delete;

// significand * 2^(exponent - 63): a normal constant, its significand's top bit set.
constexpr Extended ExtendedConstant(uint64_t significand, int exponent) {
#if SPLASH_SOFT_EXTENDED
    return ExtendedBits{significand, uint16_t(exponent + extended::Bias)};
#else
    Extended v = Extended(significand);  // exact: 64 bits fit
    for (int k = exponent - 63; k > 0; k--) v *= 2;
    for (int k = exponent - 63; k < 0; k++) v /= 2;
    return v;
#endif
}

// Correctly rounded sine and cosine (radians): the Extended nearest to the
// exact value. The same integer code on every target; see sincos.cpp.
Extended SinX(Extended x);
Extended CosX(Extended x);
