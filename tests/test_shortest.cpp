// The trace's numbers without a floating-point to_chars (as in WebAssembly)
// are the very text that to_chars writes: compared here where both exist.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "arith/shortest.h"

namespace {

std::string ToChars(double v) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

std::string Shortest(double v) {
    char text[400];
    return std::string(text, ShortestDouble(text, v));
}

TEST(ShortestDouble, WritesWhatToCharsWritesForEveryKindOfValue) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {0.25, "0.25"},
        {1.9, "1.9"},
        {-12.5, "-12.5"},
        {0.0001, "1e-04"},
        {0.001, "0.001"},
        {1e-05, "1e-05"},
        {123456.0, "123456"},
        {1e21, "1e+21"},
        {1e22, "1e+22"},
        {4.35, "4.35"},
        {0.1 + 0.2, "0.30000000000000004"},
        {9007199254740993.0, "9007199254740992"},  // a whole number keeps all its digits
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shortest(c.value), c.text) << c.value;
        EXPECT_EQ(ToChars(c.value), c.text) << c.value;
    }
}

TEST(ShortestDouble, AgreesWithToCharsOnRandomDoublesAndEveryPowerOfTwo) {
    std::mt19937_64 random(12);
    int differing = 0;
    auto check = [&](double v) {
        if (!std::isfinite(v)) return;
        if (Shortest(v) != ToChars(v) && ++differing <= 5) ADD_FAILURE() << Shortest(v) << " vs " << ToChars(v);
    };
    for (int i = 0; i < 100000; i++) {
        const uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        check(v);
        // Values of the size the game's positions and speeds have, in steps of a Real48's last bit.
        check(std::ldexp(double(int64_t(random() % (uint64_t(1) << 40))), int(random() % 60) - 70));
    }
    // Just above a power of two the nearest decimal is not always the answer.
    for (int e = -1074; e <= 1023; e++) {
        check(std::ldexp(1.0, e));
        check(-std::ldexp(1.0, e));
        check(std::nextafter(std::ldexp(1.0, e), 0.0));
    }
    EXPECT_EQ(differing, 0);
}

// Between 2^-46 and 2^53 the digits are worked out in whole numbers: every
// binade there with random significands, its ends and their neighbours,
// values of few bits (where two decimals can be as near), decimals as the
// C library reads them, and the ends of that range, which go the other way.
TEST(ShortestDouble, AgreesWithToCharsWhereTheDigitsAreWorkedOutExactly) {
    std::mt19937_64 random(31);
    int differing = 0, exact = 0;
    auto check = [&](double v) {
        uint64_t digits;
        int exponent;
        exact += ShortestDigits(v, digits, exponent);
        for (double w : {v, -v})
            if (Shortest(w) != ToChars(w) && ++differing <= 5) ADD_FAILURE() << Shortest(w) << " vs " << ToChars(w);
    };
    for (int p = -46; p < 53; p++) {
        const double low = std::ldexp(1.0, p);
        for (double v : {low, std::nextafter(low, 0.0), std::nextafter(low, 1e300), 3 * low / 2}) check(v);
        for (int i = 0; i < 3000; i++) {
            const uint64_t fraction = random() >> 12;
            check(std::ldexp(double((uint64_t(1) << 52) | fraction), p - 52));
            check(std::ldexp(double(random() % 4096 + 1), p - int(random() % 12)));  // few bits
        }
    }
    for (int i = 0; i < 20000; i++) {
        char text[40];
        std::snprintf(text, sizeof text, "%llue%d", (unsigned long long)(random() % 100000000000000000u),
                      int(random() % 30) - 30);
        check(std::strtod(text, nullptr));
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(exact, 590000);  // nearly all of them took the exact way
    uint64_t digits;
    int exponent;
    EXPECT_TRUE(ShortestDigits(std::ldexp(1.0, -46), digits, exponent));
    EXPECT_FALSE(ShortestDigits(std::nextafter(std::ldexp(1.0, -46), 0.0), digits, exponent));
    EXPECT_TRUE(ShortestDigits(std::nextafter(std::ldexp(1.0, 53), 0.0), digits, exponent));
    EXPECT_FALSE(ShortestDigits(std::ldexp(1.0, 53), digits, exponent));
    EXPECT_TRUE(ShortestDigits(0.3, digits, exponent));
    EXPECT_EQ(digits, 3u);
    EXPECT_EQ(exponent, -1);
}

}  // namespace
