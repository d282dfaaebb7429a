// The software Extended against the x87 hardware, bit for bit: add, subtract,
// multiply, divide, compare, and the conversions from and to double.
//   extended_vs_x87 [--gtest options]; SPLASH_EXTENDED_PAIRS sets the number
//   of random pairs (default 10^6; CI runs 10^7).
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "arith/extended.h"
#include "tests/arith/random_extended.h"
#include "tests/arith/x87_bits.h"

namespace {

std::string Show(ExtendedBits b) {
    char text[64];
    std::snprintf(text, sizeof text, "%04x:%016llx", b.signExponent, (unsigned long long)b.significand);
    return text;
}

bool Same(ExtendedBits a, ExtendedBits b) { return a.significand == b.significand && a.signExponent == b.signExponent; }

uint64_t PairCount() {
    const char* text = std::getenv("SPLASH_EXTENDED_PAIRS");
    return text ? std::strtoull(text, nullptr, 10) : 1000000;
}

// One pair through every operation; false (and a message) at the first difference.
bool Check(ExtendedBits a, ExtendedBits b) {
    const long double x = Hard(a), y = Hard(b);
    struct {
        const char* name;
        ExtendedBits soft, hard;
    } results[] = {
        {"add", SoftAdd(a, b), Bits(x + y)},
        {"sub", SoftSub(a, b), Bits(x - y)},
        {"mul", SoftMul(a, b), Bits(x * y)},
        {"div", SoftDiv(a, b), Bits(x / y)},
    };
    for (const auto& r : results) {
        if (!Same(r.soft, r.hard)) {
            ADD_FAILURE() << r.name << " " << Show(a) << " " << Show(b) << ": soft " << Show(r.soft) << ", x87 "
                          << Show(r.hard);
            return false;
        }
    }
    if (SoftEqual(a, b) != (x == y) || SoftLess(a, b) != (x < y) || SoftLess(b, a) != (y < x)) {
        ADD_FAILURE() << "compare " << Show(a) << " " << Show(b);
        return false;
    }
    return true;
}

TEST(ExtendedVsX87, RandomPairsOfEveryClass) {
    const uint64_t pairs = PairCount();
    randomext::Source s{0x5EED5EED12345678};
    for (uint64_t i = 0; i < pairs; i++) {
        const ExtendedBits a = randomext::Operand(s);
        const ExtendedBits b = randomext::Partner(s, a);
        // Both orders: the operations are not symmetric.
        if (!Check(a, b) || !Check(b, a)) break;
    }
}

TEST(ExtendedVsX87, HandPickedEdges) {
    const uint16_t one = 16383;
    const ExtendedBits cases[][2] = {
        {{extended::IntegerBit, one}, {extended::IntegerBit, one - 64}},      // 1 + half an ulp: tie to even
        {{extended::IntegerBit | 1, one}, {extended::IntegerBit, one - 64}},  // odd: tie rounds up
        {{~uint64_t(0), one}, {extended::IntegerBit, one - 64}},              // carry into the next binade
        {{extended::IntegerBit, one}, {~uint64_t(0), 0x8000 | (one - 1)}},    // 1 - (1 - 2^-65): exact
        {{extended::IntegerBit, 1}, {extended::IntegerBit, 0x8000 | 1}},      // x - x = +0
        {{0, 0x8000}, {0, 0x8000}},                                           // -0 + -0 = -0
        {{1, 0}, {extended::IntegerBit, one - 1}},                          // the smallest subnormal halved: a tie to 0
        {{3, 0}, {extended::IntegerBit, one - 1}},                          // 1.5 units: a tie to 2
        {{~uint64_t(0), 0x7FFE}, {extended::IntegerBit, one + 1}},          // overflow
        {{~uint64_t(0), 0x7FFE}, {extended::IntegerBit, one - 65}},         // largest + half an ulp: stays
        {{extended::IntegerBit, 1}, {~uint64_t(0), one - 1}},               // into the subnormals by a product
        {{extended::IntegerBit >> 1, 0}, {extended::IntegerBit, one + 1}},  // subnormal doubled: smallest normal
        {{extended::IntegerBit, 0x7FFF}, {extended::IntegerBit, 0x8000 | 0x7FFF}},  // inf - inf
        {{0, 0}, {extended::IntegerBit, 0x7FFF}},                                   // 0 * inf, 0 / inf
        {{0, 0}, {0, 0x8000}},                                                      // 0 / -0
        {{0xC90FDAA22168C235, one + 1}, {0xB400000000000000, one + 7}},             // pi / 180
        {{extended::IntegerBit, 0}, {extended::IntegerBit, 1}},    // a pseudo-denormal: the smallest normal's value
        {{0x4000000000000000, one}, {extended::IntegerBit, one}},  // an unnormal: invalid, the NaN
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Check(c[0], c[1]));
        EXPECT_TRUE(Check(c[1], c[0]));
    }
}

TEST(ExtendedVsX87, ConversionsFromAndToDouble) {
    randomext::Source s{99};
    for (int i = 0; i < 200000; i++) {
        // Doubles of every class from their bits, and Extended values to round.
        const double d = std::bit_cast<double>(randomext::Next(s) >> (randomext::Below(s, 4) == 0 ? 12 : 0));
        const ExtendedBits e = randomext::Operand(s);
        const ExtendedBits fromD = SoftFromDouble(d);
        if (d != d) {
            ASSERT_TRUE(Same(fromD, extended::DefaultNaN));
        } else {
            ASSERT_TRUE(Same(fromD, Bits((long double)d))) << d;
        }
        const double soft = SoftToDouble(e), hard = double(Hard(e));
        ASSERT_EQ(std::bit_cast<uint64_t>(soft), std::bit_cast<uint64_t>(hard)) << Show(e);
    }
}

TEST(ExtendedVsX87, WholeNumbersAreExact) {
    const int64_t cases[] = {0, 1, -1, 5, 180, INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN, 0x7FFFFFFFFFFFFC00};
    for (int64_t n : cases) EXPECT_TRUE(Same(extended::FromInteger(n), Bits((long double)n))) << n;
}

}  // namespace
