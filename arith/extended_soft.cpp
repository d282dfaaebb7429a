// extended_soft.cpp - Extended arithmetic on integers, bit for bit as the x87
// does it at its 64-bit precision with rounding to nearest.
#include <bit>
#include <cstring>
#include <utility>

#include "arith/extended.h"
#include "arith/uint128.h"

using namespace extended;

namespace {

// A double's bits and back. Not std::bit_cast: emscripten's C++ library
// (3.1.6) has none.
uint64_t DoubleBits(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

double BitsDouble(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

enum class Kind { Zero, Finite, Infinite, NaN };

// |value| = significand * 2^(exponent - 63), significand's top bit set.
struct Unpacked {
    Kind kind;
    bool negative;
    int exponent;
    uint64_t significand;
};

Unpacked Unpack(ExtendedBits b) {
    Unpacked u{Kind::Finite, (b.signExponent & SignBit) != 0, 0, b.significand};
    const int field = b.signExponent & MaxField;
    if (field == MaxField) {
        // Only the true infinity is one; pseudo-infinities are invalid.
        u.kind = b.significand == IntegerBit ? Kind::Infinite : Kind::NaN;
        return u;
    }
    if (field == 0) {
        if (b.significand == 0) {
            u.kind = Kind::Zero;
            return u;
        }
        // Subnormals (and pseudo-denormals) share the exponent of field 1.
        const int shift = std::countl_zero(b.significand);
        u.significand <<= shift;
        u.exponent = 1 - Bias - shift;
        return u;
    }
    // A nonzero field without the integer bit is an unnormal: invalid.
    if (!(b.significand & IntegerBit)) u.kind = Kind::NaN;
    u.exponent = field - Bias;
    return u;
}

ExtendedBits Signed(ExtendedBits b, bool negative) {
    if (negative) b.signExponent |= SignBit;
    return b;
}

// Rounds m * 2^(exponent - 127) to the format; m's top bit is set and its
// bit 0 is sticky (set when anything nonzero was cut below it).
ExtendedBits Round(bool negative, int exponent, uint128 m) {
    if (exponent > Bias) return Signed(Infinity, negative);
    const int minExponent = 1 - Bias;
    if (exponent >= minExponent) {
        uint64_t kept = uint64_t(m >> 64);
        const uint64_t rest = uint64_t(m);
        if (rest > IntegerBit || (rest == IntegerBit && (kept & 1))) {
            kept++;
            if (kept == 0) {  // carried out into the next power of two
                kept = IntegerBit;
                exponent++;
                if (exponent > Bias) return Signed(Infinity, negative);
            }
        }
        return Signed(ExtendedBits{kept, uint16_t(exponent + Bias)}, negative);
    }
    // Subnormal: the significand counts units of 2^(minExponent - 63).
    const int shift = 64 + (minExponent - exponent);  // > 64
    uint64_t kept = 0;
    if (shift < 128) {
        kept = uint64_t(m >> shift);
        const uint128 rest = m & ((uint128(1) << shift) - 1);
        const uint128 half = uint128(1) << (shift - 1);
        if (rest > half || (rest == half && (kept & 1))) kept++;
    } else if (shift == 128 && m > (uint128(1) << 127)) {
        kept = 1;  // above half of the smallest subnormal
    }
    // Rounding up to 2^63 gives the smallest normal value, field 1.
    return Signed(ExtendedBits{kept, uint16_t(kept >> 63)}, negative);
}

// Shifts right, folding what falls out into bit 0.
uint128 ShiftSticky(uint128 v, int shift) {
    if (shift == 0) return v;
    if (shift >= 128) return v != 0;
    return (v >> shift) | ((v & ((uint128(1) << shift) - 1)) != 0);
}

bool MagnitudeBelow(const Unpacked& a, const Unpacked& b) {
    return a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand);
}

ExtendedBits AddUnpacked(Unpacked a, Unpacked b) {
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return DefaultNaN;
    if (a.kind == Kind::Infinite) {
        if (b.kind == Kind::Infinite && a.negative != b.negative) return DefaultNaN;
        return Signed(Infinity, a.negative);
    }
    if (b.kind == Kind::Infinite) return Signed(Infinity, b.negative);
    if (a.kind == Kind::Zero && b.kind == Kind::Zero) return Signed(ExtendedBits{0, 0}, a.negative && b.negative);
    if (a.kind == Kind::Zero) std::swap(a, b);
    if (b.kind == Kind::Zero) return Round(a.negative, a.exponent, uint128(a.significand) << 64);

    if (MagnitudeBelow(a, b)) std::swap(a, b);
    // Two bits of headroom above, 62 guard bits below, then the sticky bit.
    const uint128 big = uint128(a.significand) << 62;
    const uint128 small = ShiftSticky(uint128(b.significand) << 62, a.exponent - b.exponent);
    uint128 sum;
    if (a.negative == b.negative) {
        sum = big + small;
    } else {
        sum = big - small;
        if (sum == 0) return ExtendedBits{0, 0};  // x - x is +0
    }
    // sum * 2^(a.exponent - 125) = (sum << shift) * 2^(exponent - 127)
    const int shift = LeadingZeros128(sum);
    return Round(a.negative, a.exponent + 2 - shift, sum << shift);
}

}  // namespace

ExtendedBits SoftAdd(ExtendedBits a, ExtendedBits b) { return AddUnpacked(Unpack(a), Unpack(b)); }

ExtendedBits SoftSub(ExtendedBits a, ExtendedBits b) {
    Unpacked nb = Unpack(b);
    nb.negative = !nb.negative;
    return AddUnpacked(Unpack(a), nb);
}

ExtendedBits SoftMul(ExtendedBits x, ExtendedBits y) {
    const Unpacked a = Unpack(x), b = Unpack(y);
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return DefaultNaN;
    if (a.kind == Kind::Infinite || b.kind == Kind::Infinite) {
        if (a.kind == Kind::Zero || b.kind == Kind::Zero) return DefaultNaN;
        return Signed(Infinity, negative);
    }
    if (a.kind == Kind::Zero || b.kind == Kind::Zero) return Signed(ExtendedBits{0, 0}, negative);
    // The product of two 64-bit significands is exact in 128 bits, its top
    // bit at 127 or 126.
    const uint128 p = uint128(a.significand) * b.significand;
    const int shift = LeadingZeros128(p);
    return Round(negative, a.exponent + b.exponent + 1 - shift, p << shift);
}

ExtendedBits SoftDiv(ExtendedBits x, ExtendedBits y) {
    const Unpacked a = Unpack(x), b = Unpack(y);
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return DefaultNaN;
    if (a.kind == Kind::Infinite) {
        if (b.kind == Kind::Infinite) return DefaultNaN;
        return Signed(Infinity, negative);
    }
    if (b.kind == Kind::Infinite) return Signed(ExtendedBits{0, 0}, negative);
    if (b.kind == Kind::Zero) return a.kind == Kind::Zero ? DefaultNaN : Signed(Infinity, negative);
    if (a.kind == Kind::Zero) return Signed(ExtendedBits{0, 0}, negative);
    // 128 quotient bits, the first one set, in two long-division steps; the
    // remainder left over is the sticky bit.
    const bool below = a.significand < b.significand;
    const uint128 first = (uint128(a.significand) << (below ? 64 : 63));
    const uint64_t q1 = uint64_t(first / b.significand);
    const uint128 r1 = first % b.significand;
    const uint128 second = r1 << 64;
    const uint64_t q2 = uint64_t(second / b.significand);
    const bool sticky = second % b.significand != 0;
    const uint128 q = (uint128(q1) << 64) | q2 | sticky;
    return Round(negative, a.exponent - b.exponent - (below ? 1 : 0), q);
}

namespace {

// NaNs and the encodings no operation makes: pseudo-infinities, unnormals,
// pseudo-denormals. Everything else orders by (field, significand).
bool Unusual(ExtendedBits b) {
    const int field = b.signExponent & MaxField;
    const bool integer = b.significand & IntegerBit;
    if (field == MaxField) return b.significand != IntegerBit;
    return field == 0 ? integer : !integer;
}

uint128 Magnitude(ExtendedBits b) { return (uint128(b.signExponent & MaxField) << 64) | b.significand; }

bool EqualUnpacked(const Unpacked& a, const Unpacked& b) {
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return false;
    if (a.kind == Kind::Zero || b.kind == Kind::Zero) return a.kind == b.kind;
    return a.kind == b.kind && a.negative == b.negative && a.exponent == b.exponent && a.significand == b.significand;
}

bool LessUnpacked(const Unpacked& a, const Unpacked& b) {
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return false;
    if (a.kind == Kind::Zero && b.kind == Kind::Zero) return false;
    const bool aNegative = a.kind != Kind::Zero && a.negative;
    const bool bNegative = b.kind != Kind::Zero && b.negative;
    if (aNegative != bNegative) return aNegative;
    // Same sign: order the magnitudes, zero lowest, infinity highest.
    auto rank = [](const Unpacked& u) { return u.kind == Kind::Zero ? 0 : u.kind == Kind::Finite ? 1 : 2; };
    bool below;
    if (rank(a) != rank(b)) {
        below = rank(a) < rank(b);
    } else if (a.kind != Kind::Finite || EqualUnpacked(a, b)) {
        return false;
    } else {
        below = MagnitudeBelow(a, b);
    }
    return aNegative ? !below : below;
}

}  // namespace

bool SoftEqual(ExtendedBits x, ExtendedBits y) {
    if (Unusual(x) || Unusual(y)) return EqualUnpacked(Unpack(x), Unpack(y));
    const uint128 a = Magnitude(x), b = Magnitude(y);
    return (a == 0 && b == 0) || (a == b && ((x.signExponent ^ y.signExponent) & SignBit) == 0);
}

bool SoftLess(ExtendedBits x, ExtendedBits y) {
    if (Unusual(x) || Unusual(y)) return LessUnpacked(Unpack(x), Unpack(y));
    const uint128 a = Magnitude(x), b = Magnitude(y);
    const bool aNegative = a != 0 && (x.signExponent & SignBit);
    const bool bNegative = b != 0 && (y.signExponent & SignBit);
    if (aNegative != bNegative) return aNegative;
    return aNegative ? a > b : a < b;
}

ExtendedBits SoftFromDouble(double d) {
    const uint64_t bits = DoubleBits(d);
    const bool negative = bits >> 63;
    const int field = int(bits >> 52) & 0x7FF;
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    if (field == 0x7FF) return fraction ? DefaultNaN : Signed(Infinity, negative);
    if (field == 0 && fraction == 0) return Signed(ExtendedBits{0, 0}, negative);
    uint64_t significand = field ? (fraction | (uint64_t(1) << 52)) : fraction;
    int exponent = field ? field - 1023 : -1022;  // of bit 52
    const int shift = std::countl_zero(significand);
    significand <<= shift;
    exponent -= shift - 11;
    return Signed(ExtendedBits{significand, uint16_t(exponent + Bias)}, negative);
}

double SoftToDouble(ExtendedBits e) {
    const Unpacked u = Unpack(e);
    const uint64_t sign = uint64_t(u.negative) << 63;
    switch (u.kind) {
        case Kind::NaN:
            return BitsDouble(uint64_t(0xFFF8000000000000));
        case Kind::Infinite:
            return BitsDouble(sign | (uint64_t(0x7FF) << 52));
        case Kind::Zero:
            return BitsDouble(sign);
        case Kind::Finite:
            break;
    }
    // Keep 53 bits (fewer for a double subnormal), the rest decides.
    int exponent = u.exponent;
    const int drop = exponent >= -1022 ? 11 : 11 + (-1022 - exponent);
    uint64_t kept = 0;
    if (drop < 64) {
        kept = u.significand >> drop;
        const uint64_t rest = u.significand & ((uint64_t(1) << drop) - 1);
        const uint64_t half = uint64_t(1) << (drop - 1);
        if (rest > half || (rest == half && (kept & 1))) kept++;
    } else if (drop == 64 && u.significand > IntegerBit) {
        kept = 1;
    }
    if (exponent < -1022) {
        // Subnormal double; a carry into bit 52 makes the smallest normal one.
        return BitsDouble(sign | kept);
    }
    if (kept >> 53) {
        kept >>= 1;
        exponent++;
    }
    if (exponent > 1023) return BitsDouble(sign | (uint64_t(0x7FF) << 52));
    return BitsDouble(sign | (uint64_t(exponent + 1023) << 52) | (kept & ((uint64_t(1) << 52) - 1)));
}
