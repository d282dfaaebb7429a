// real48.cpp - the rare cases of the conversions in real48.h and rounding to
// whole numbers.
#include "arith/real48.h"

#include <bit>
#include <climits>

#include "platform/runtime.h"

using namespace real48;

// A physics value too large for a Real48.
constexpr ErrorPlace StoreRealPlace{0x1000, 0x0010};

void real48::StoreOverflow() { RuntimeError(205, StoreRealPlace); }

// Beyond the 32-bit range the x87's integer store gives its "indefinite" value;
// this keeps that instead of leaving the conversion undefined.
constexpr int32_t IntegerIndefinite = INT32_MIN;

// A finite value whose integer bit may be clear (an unnormal, which no
// arithmetic makes): |value| = significand * 2^(exponent - 63), normalised.
// Gives false for zero.
static bool Normalise(ExtendedBits b, uint64_t& significand, int& exponent) {
    if (b.significand == 0) return false;
    const int field = b.signExponent & extended::MaxField;
    const int shift = std::countl_zero(b.significand);
    significand = b.significand << shift;
    exponent = (field == 0 ? 1 : field) - ExtendedBias - shift;
    return true;
}

Real48 real48::StoreUnusual(ExtendedBits b) {
    if ((b.signExponent & extended::MaxField) == extended::MaxField) RuntimeError(205, StoreRealPlace);
    uint64_t significand;
    int exponent;
    if (!Normalise(b, significand, exponent)) return Real48{};
    return Pack(b.signExponent >> 15, significand, exponent + 1);
}

int32_t real48::TruncUnusual(ExtendedBits b) {
    if ((b.signExponent & extended::MaxField) == extended::MaxField) return IntegerIndefinite;
    uint64_t significand;
    int exponent;
    if (!Normalise(b, significand, exponent) || exponent < 0) return 0;
    if (exponent >= 31) return IntegerIndefinite;
    const int32_t whole = int32_t(significand >> (63 - exponent));
    return b.signExponent >> 15 ? -whole : whole;
}

double ToDouble(Real48 r) { return ToDouble(ToExtended(r)); }

int32_t Round(Extended e) {
    // To nearest, halfway to even: the x87's default, which the program never leaves.
    const ExtendedBits b = BitsOf(e);
    const int field = b.signExponent & extended::MaxField;
    if (field == extended::MaxField) return IntegerIndefinite;
    uint64_t significand;
    int power;
    if (!Normalise(b, significand, power)) return 0;
    if (power < -1) return 0;  // below one half
    if (power >= 31) return IntegerIndefinite;
    uint64_t whole = power < 0 ? 0 : significand >> (63 - power);
    const uint64_t rest = power < 0 ? significand : significand << (power + 1);  // the fraction, 64 bits
    if (rest > IntegerBit || (rest == IntegerBit && (whole & 1))) whole++;
    // Rounded up to 2^31: as large as the x87 refuses; -2^31 is the same value.
    if (whole > uint64_t(INT32_MAX)) return IntegerIndefinite;
    return b.signExponent >> 15 ? -int32_t(whole) : int32_t(whole);
}
