// shortest.cpp - the shortest round trip of a double, worked out exactly.
#include "arith/shortest.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "arith/uint128.h"

// ---------------------------------------------------------------- exact digits

// 5^0 .. 5^30, each below 2^70.
struct PowersOfFive {
    uint128 p[31];
};
static constexpr PowersOfFive MakePowersOfFive() {
    PowersOfFive f{};
    f.p[0] = 1;
    for (int i = 1; i < 31; i++) f.p[i] = f.p[i - 1] * 5;
    return f;
}
static constexpr PowersOfFive Fives = MakePowersOfFive();

static constexpr uint64_t Tens[20] = {1,
                                      10,
                                      100,
                                      1000,
                                      10000,
                                      100000,
                                      1000000,
                                      10000000,
                                      100000000,
                                      1000000000,
                                      10000000000,
                                      100000000000,
                                      1000000000000,
                                      10000000000000,
                                      100000000000000,
                                      1000000000000000,
                                      10000000000000000,
                                      100000000000000000,
                                      1000000000000000000,
                                      10000000000000000000u};

bool ShortestDigits(double magnitude, uint64_t& digits, int& exponent) {
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = int(bits >> 52) & 0x7FF;
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    // Normal numbers from 2^-46 (about 1.4e-14) up to below 2^53.
    if (biased < 1023 - 46 || biased >= 1023 + 53) return false;
    // The value and the ends of the interval that reads back as it, in
    // quarters of its last bit: the gap below a power of two is half the
    // one above. Their ends belong to it when the significand is even.
    const uint64_t m = fraction | (uint64_t(1) << 52);
    const int e = biased - 1075 - 2;
    const uint64_t mid = 4 * m, low = fraction == 0 ? mid - 1 : mid - 2, high = mid + 2;
    const bool ends = (m & 1) == 0;
    // 17 or 18 digits at first, always enough: q is the place of the last.
    const int p = biased - 1023;                                                     // 2^p <= value < 2^(p + 1)
    const int k = p >= 0 ? p * 78913 >> 18 : -((-p * 78913 + (1 << 18) - 1) >> 18);  // floor(p log10 2)
    const int q = k - 16;
    if (q >= 0 || q < -30) return false;
    // Scaled by 10^-q: X 5^-q / 2^shift, whole numbers of up to 125 bits.
    const int shift = q - e;
    if (shift <= 0 || shift >= 127) return false;
    const uint128 five = Fives.p[-q];
    const uint128 value = uint128(mid) * five, lowEnd = uint128(low) * five, highEnd = uint128(high) * five;
    const uint128 unit = uint128(1) << shift, fractionMask = unit - 1;
    // The whole numbers t with t 10^q inside the interval: lowest .. highest.
    uint64_t lowest = uint64_t(lowEnd >> shift), highest = uint64_t(highEnd >> shift);
    if ((lowEnd & fractionMask) != 0 || !ends) lowest++;
    if ((highEnd & fractionMask) == 0 && !ends) highest--;
    // Fewer digits while the interval still holds a multiple of ten of them.
    int removed = 0;
    while ((lowest + 9) / 10 <= highest / 10) {
        lowest = (lowest + 9) / 10;
        highest /= 10;
        removed++;
    }
    // The nearest of them to the value, the even one of two as near.
    const uint128 place = uint128(Tens[removed]) << shift;
    uint64_t t = uint64_t(value / place);
    const uint128 rest = value - uint128(t) * place;
    if (2 * rest > place || (2 * rest == place && (t & 1) != 0)) t++;
    if (t < lowest) t = lowest;
    if (t > highest) t = highest;
    digits = t;
    exponent = q + removed;
    return true;
}

// ---------------------------------------------------------------- the digit search

// The p-digit decimal next to text (d.ddde+xx, no sign) in the direction up.
static std::string NeighbourDecimal(const std::string& text, bool up) {
    std::string digits;
    size_t at = 0;
    for (; text[at] != 'e'; at++)
        if (text[at] != '.') digits += text[at];
    int exponent = std::atoi(text.c_str() + at + 1);
    int i = int(digits.size()) - 1;
    if (up) {
        for (; i >= 0 && digits[size_t(i)] == '9'; i--) digits[size_t(i)] = '0';
        if (i < 0) {
            digits = std::string("1").append(digits, 0, digits.size() - 1);
            exponent++;
        } else {
            digits[size_t(i)]++;
        }
    } else {
        for (; i >= 0 && digits[size_t(i)] == '0'; i--) digits[size_t(i)] = '9';
        if (i < 0) return text;
        digits[size_t(i)]--;
        if (digits[0] == '0') {
            if (digits.size() == 1) return text;
            digits = digits.substr(1) + "9";
            exponent--;
        }
    }
    std::string out = digits.substr(0, 1);
    if (digits.size() > 1) out.append(".").append(digits, 1);
    return out + "e" + std::to_string(exponent);
}

// For magnitudes beyond ShortestDigits: the C library's nearest decimals of
// 1 to 17 digits, the first that reads back as the value.
static void SearchDigits(double magnitude, uint64_t& digits, int& exponent) {
    char e[40];
    std::string found;
    for (int n = 1; n <= 17 && found.empty(); n++) {
        std::snprintf(e, sizeof e, "%.*e", n - 1, magnitude);
        if (std::strtod(e, nullptr) == magnitude) {
            found = e;
            break;
        }
        // Just above a power of two the gap below is half the gap above: the
        // nearest decimal may miss while its neighbour on the far side hits.
        const std::string other = NeighbourDecimal(e, std::strtod(e, nullptr) < magnitude);
        if (std::strtod(other.c_str(), nullptr) == magnitude) found = other;
    }
    digits = 0;
    const char* p = found.c_str();
    int places = 0;
    for (; *p != 'e'; p++)
        if (*p != '.') digits = digits * 10 + uint64_t(*p - '0'), places++;
    exponent = std::atoi(p + 1) - (places - 1);
}

// ---------------------------------------------------------------- the text

size_t ShortestDouble(char* out, double value) {
    const double magnitude = std::fabs(value);
    uint64_t digits = 0;
    int q = 0;
    if (magnitude != 0 && !ShortestDigits(magnitude, digits, q)) SearchDigits(magnitude, digits, q);
    while (digits != 0 && digits % 10 == 0) digits /= 10, q++;
    char mantissa[24];
    int n = 0;
    for (uint64_t d = digits; n == 0 || d != 0; d /= 10) mantissa[n++] = char('0' + d % 10);
    for (int i = 0; i < n / 2; i++) std::swap(mantissa[i], mantissa[n - 1 - i]);
    const int exponent = q + n - 1;  // of the first digit

    char scientific[32], fixed[32];
    size_t s = 0, f = 0;
    if (std::signbit(value)) scientific[s++] = fixed[f++] = '-';
    scientific[s++] = mantissa[0];
    if (n > 1) {
        scientific[s++] = '.';
        std::memcpy(scientific + s, mantissa + 1, size_t(n - 1));
        s += size_t(n - 1);
    }
    s += size_t(std::snprintf(scientific + s, sizeof scientific - s, "e%c%02d", exponent < 0 ? '-' : '+',
                              exponent < 0 ? -exponent : exponent));
    // Plainly: the whole number with all its digits, as %.0f writes it, or
    // the digits around a point. Longer than 31 characters it cannot win.
    bool plain = true;
    if (digits == 0) {
        fixed[f++] = '0';
    } else if (exponent >= n - 1) {
        if (exponent >= 26) {
            plain = false;
        } else {
            // A double this large is a whole number of fewer than 2^87.
            uint64_t bits;
            std::memcpy(&bits, &magnitude, sizeof bits);
            const int shift = int(bits >> 52) - 1075;
            const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
            uint128 whole = shift >= 0 ? uint128(m) << shift : uint128(m >> -shift);
            char text[40];
            int w = 0;
            do {
                text[w++] = char('0' + int(whole % 10));
                whole /= 10;
            } while (whole != 0);
            while (w > 0) fixed[f++] = text[--w];
        }
    } else if (exponent >= 0) {
        std::memcpy(fixed + f, mantissa, size_t(exponent + 1));
        f += size_t(exponent + 1);
        fixed[f++] = '.';
        std::memcpy(fixed + f, mantissa + exponent + 1, size_t(n - exponent - 1));
        f += size_t(n - exponent - 1);
    } else if (-exponent - 1 + n + 2 + f <= sizeof fixed) {
        fixed[f++] = '0';
        fixed[f++] = '.';
        for (int i = 0; i < -exponent - 1; i++) fixed[f++] = '0';
        std::memcpy(fixed + f, mantissa, size_t(n));
        f += size_t(n);
    } else {
        plain = false;
    }
    const char* best = plain && f <= s ? fixed : scientific;
    const size_t length = plain && f <= s ? f : s;
    std::memcpy(out, best, length);
    return length;
}
