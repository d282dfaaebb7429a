// real48.cpp - the rare cases of the conversions in real48.h, rounding to
// whole numbers, and sine and cosine.
#include "game/real48.h"

#include <climits>
#include <cmath>

#include "platform/runtime.h"

using namespace real48;

// A physics value too large for a Real48.
constexpr ErrorPlace StoreRealPlace{0x1000, 0x0010};

void real48::StoreOverflow() { RuntimeError(205, StoreRealPlace); }

Real48 real48::StoreUnusual(Extended e) {
    if (!std::isfinite(e)) RuntimeError(205, StoreRealPlace);
    if (e == 0) return Real48{};
    int exponent = 0;
    // e = m * 2^exponent with 0.5 <= |m| < 1; |m| * 2^64 is the whole 64-bit significand.
    const Extended m = std::frexp(std::fabs(e), &exponent);
    return Pack(std::signbit(e), uint64_t(std::ldexp(m, 64)), exponent);
}

double ToDouble(Real48 r) { return double(ToExtended(r)); }

// Beyond the 32-bit range the x87's integer store gives its "indefinite" value;
// this keeps that instead of leaving the conversion undefined.
constexpr int32_t IntegerIndefinite = INT32_MIN;

int32_t real48::TruncUnusual(Extended e) {
    if (!(e > -2147483649.0L && e < 2147483648.0L)) return IntegerIndefinite;
    return int32_t(e);
}

int32_t Round(Extended e) {
    // To nearest, halfway to even: the x87's default, which the program never leaves.
    const ExtendedBits b = BitsOf(e);
    const int field = b.signExponent & 0x7FFF;
    if (field == 0) return 0;  // zero or subnormal
    if (!(b.significand & IntegerBit)) {
        const Extended rounded = std::nearbyint(e);
        if (!(rounded >= -2147483648.0L && rounded <= 2147483647.0L)) return IntegerIndefinite;
        return int32_t(rounded);
    }
    const int power = field - ExtendedBias;
    if (power < -1) return 0;  // below one half
    if (power >= 31) return IntegerIndefinite;
    uint64_t whole = power < 0 ? 0 : b.significand >> (63 - power);
    const uint64_t rest = power < 0 ? b.significand : b.significand << (power + 1);  // the fraction, 64 bits
    if (rest > IntegerBit || (rest == IntegerBit && (whole & 1))) whole++;
    // Rounded up to 2^31: as large as the x87 refuses; -2^31 is the same value.
    if (whole > uint64_t(INT32_MAX)) return IntegerIndefinite;
    return b.signExponent >> 15 ? -int32_t(whole) : int32_t(whole);
}

Extended SinX(Extended r) { return std::sin(r); }
Extended CosX(Extended r) { return std::cos(r); }
