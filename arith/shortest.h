// shortest.h - the shortest text that reads back as the same double, in the
// form std::to_chars(first, last, value) gives it: the significant digits of
// the shortest round trip, written plainly or with an exponent, whichever is
// shorter (plainly when they tie). For standard libraries whose to_chars has
// no floating-point form (emscripten's), so that traces match byte for byte.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The p-digit decimal next to text (d.ddde+xx, no sign) in the direction up.
inline std::string NeighbourDecimal(const std::string& text, bool up) {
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

// out has room for 32 characters; returns the length written. For finite values.
inline size_t ShortestDouble(char* out, double value) {
    char e[40];
    const double magnitude = std::fabs(value);
    std::string found;
    for (int digits = 1; digits <= 17 && found.empty(); digits++) {
        std::snprintf(e, sizeof e, "%.*e", digits - 1, magnitude);
        if (std::strtod(e, nullptr) == magnitude) {
            found = e;
            break;
        }
        // Just above a power of two the gap below is half the gap above: the
        // nearest decimal may miss while its neighbour on the far side hits.
        const std::string other = NeighbourDecimal(e, std::strtod(e, nullptr) < magnitude);
        if (std::strtod(other.c_str(), nullptr) == magnitude) found = other;
    }
    std::snprintf(e, sizeof e, "%s%s", std::signbit(value) ? "-" : "", found.c_str());
    // e is [-]d[.ddd]e(+|-)xx: take the digits and the exponent apart.
    const bool negative = e[0] == '-';
    const char* p = e + (negative ? 1 : 0);
    std::string mantissa;
    for (; *p != 'e'; p++)
        if (*p != '.') mantissa += *p;
    const int exponent = std::atoi(p + 1);
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    std::string scientific = std::string(negative ? "-" : "") + mantissa[0];
    if (mantissa.size() > 1) scientific.append(".").append(mantissa, 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    scientific += tail;
    std::string fixed = negative ? "-" : "";
    const int n = int(mantissa.size());
    if (mantissa == "0") {
        fixed += "0";
    } else if (exponent >= n - 1) {
        // A whole number is written with all its digits, as %.0f gives them.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", value < 0 ? -value : value);
        fixed += whole;
    } else if (exponent >= 0) {
        fixed += mantissa.substr(0, size_t(exponent + 1)) + "." + mantissa.substr(size_t(exponent + 1));
    } else {
        fixed += "0." + std::string(size_t(-exponent - 1), '0') + mantissa;
    }
    const std::string& best = fixed.size() <= scientific.size() ? fixed : scientific;
    std::memcpy(out, best.data(), best.size());
    return best.size();
}
