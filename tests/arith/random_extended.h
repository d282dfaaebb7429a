// random_extended.h - operand pairs for Extended arithmetic that reach every
// case of the rounding: zeros, subnormals, the ends of the range, infinities,
// the NaN, exact ties, cancellation, and products and quotients that overflow
// or underflow.
#pragma once

#include <cstdint>

#include "arith/extended.h"

namespace randomext {

// xorshift64*: the same pairs on every machine.
struct Source {
    uint64_t state;
};

inline uint64_t Next(Source& s) {
    s.state ^= s.state >> 12;
    s.state ^= s.state << 25;
    s.state ^= s.state >> 27;
    return s.state * 0x2545F4914F6CDD1DULL;
}
inline int Below(Source& s, int n) { return int(Next(s) % uint64_t(n)); }

inline uint16_t Sign(Source& s) { return Next(s) & 1 ? 0x8000 : 0; }

// A significand with structure: runs of ones and zeros make ties and carries.
inline uint64_t Significand(Source& s) {
    switch (Below(s, 6)) {
        case 0:
            return extended::IntegerBit;
        case 1:
            return ~uint64_t(0);
        case 2:
            return extended::IntegerBit | (Next(s) >> Below(s, 64)) << Below(s, 64);
        case 3:
            return extended::IntegerBit | (uint64_t(1) << Below(s, 63));
        default:
            return Next(s) | extended::IntegerBit;
    }
}

inline ExtendedBits Operand(Source& s) {
    const uint16_t sign = Sign(s);
    switch (Below(s, 16)) {
        case 0:
            return ExtendedBits{0, sign};
        case 1:
            return ExtendedBits{Next(s) >> (1 + Below(s, 63)), sign};  // subnormal
        case 2:
            return ExtendedBits{Significand(s), uint16_t((1 + Below(s, 3)) | sign)};  // smallest normals
        case 3:
            return ExtendedBits{Significand(s), uint16_t((0x7FFE - Below(s, 3)) | sign)};  // largest
        case 4:
            return ExtendedBits{extended::IntegerBit, uint16_t(0x7FFF | sign)};  // infinity
        case 5:
            return extended::DefaultNaN;  // the NaN
        case 6:
        case 7:
            return ExtendedBits{Significand(s), uint16_t((1 + Below(s, 0x7FFE)) | sign)};  // anywhere
        default:
            return ExtendedBits{Significand(s), uint16_t((16383 - 80 + Below(s, 160)) | sign)};  // near 1
    }
}

// b for a given a: mostly independent, else close to it in ways that stress
// one operation.
inline ExtendedBits Partner(Source& s, ExtendedBits a) {
    const int field = a.signExponent & 0x7FFF;
    const uint16_t sign = a.signExponent & 0x8000;
    switch (Below(s, 10)) {
        case 0: {  // cancellation: the same or a neighbouring binade, bits close to a's
            const int f = field + Below(s, 3) - 1;
            const uint64_t m = a.significand ^ (Next(s) >> Below(s, 64));
            return ExtendedBits{m | (f ? extended::IntegerBit : 0), uint16_t(((f < 0        ? 0
                                                                               : f > 0x7FFE ? 0x7FFE
                                                                                            : f)) |
                                                                             Sign(s))};
        }
        case 1: {  // a sum that lands on or beside a tie: 63 to 66 binades apart
            const int f = field - 63 - Below(s, 4);
            if (f < 1) break;
            const uint64_t m = Below(s, 2) ? extended::IntegerBit : extended::IntegerBit | Below(s, 4);
            return ExtendedBits{m, uint16_t(f | Sign(s))};
        }
        case 2: {  // a product or quotient at the ends of the range
            // product fields add up less the bias: aim at the top field or at the subnormals
            const int target =
                Below(s, 2) ? 0x7FFE + 16383 - field + Below(s, 5) - 2 : 16384 - field + Below(s, 130) - 66;
            if (target < 1 || target > 0x7FFE) break;
            return ExtendedBits{Significand(s), uint16_t(target | Sign(s))};
        }
        case 3: {  // a quotient at the ends: fields that differ by about the bias
            const int target = Below(s, 2) ? field - 16383 - Below(s, 70) : field + 16383 - Below(s, 70);
            if (target < 1 || target > 0x7FFE) break;
            return ExtendedBits{Significand(s), uint16_t(target | Sign(s))};
        }
        case 4:  // -a; the NaN stays the one NaN
            if (field == 0x7FFF && a.significand != extended::IntegerBit) return a;
            return ExtendedBits{a.significand, uint16_t(field | (sign ^ 0x8000))};
        default:
            break;
    }
    return Operand(s);
}

}  // namespace randomext
