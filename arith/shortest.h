// shortest.h - the shortest text that reads back as the same double, in the
// form std::to_chars(first, last, value) gives it: the significant digits of
// the shortest round trip, written plainly or with an exponent, whichever is
// shorter (plainly when they tie). For standard libraries whose to_chars has
// no floating-point form (emscripten's), so that traces match byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

// out has room for 32 characters; returns the length written. For finite values.
size_t ShortestDouble(char* out, double value);

// The digits of the shortest round trip of magnitude (> 0) as a whole number
// times 10^exponent, of those as short the nearest to it (the even one of two
// as near), worked out in whole numbers: false and nothing set outside
// 2^-46 <= magnitude < 2^53, where ShortestDouble asks the C library instead.
bool ShortestDigits(double magnitude, uint64_t& digits, int& exponent);
