// The trace's numbers without a floating-point to_chars (as in WebAssembly)
// are the very text that to_chars writes: compared here where both exist.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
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

}  // namespace
