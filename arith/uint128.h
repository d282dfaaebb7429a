// uint128.h - the 128-bit integers that the software arithmetic and the sine
// and cosine work in.
#pragma once

#include <bit>
#include <cstdint>

using uint128 = unsigned __int128;

// std::countl_zero knows no 128-bit type in strict C++20.
inline int LeadingZeros128(uint128 v) {
    const uint64_t high = uint64_t(v >> 64);
    return high ? std::countl_zero(high) : 64 + std::countl_zero(uint64_t(v));
}
