// extcalc_line.cpp - one line of extcalc's input answered (extcalc_line.h).
#include "tools/extcalc_line.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

#include "arith/extended.h"
#include "files/quote.h"

using uint128 = unsigned __int128;

// Gives -1 for a character that is no hex digit; ParseOperand relies on that to refuse the
// operand.
static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Matches the whole of s, in either case: the 0x20 bit folds letters, so word must be given in
// lower case. The final length test keeps "info" from passing as "inf".
static bool Lower(const std::string& s, const char* word) {
    size_t i = 0;
    for (; word[i]; i++)
        if (i >= s.size() || (s[i] | 0x20) != word[i]) return false;
    return i == s.size();
}

// An operand, exactly; false with a reason if it is not one.
static bool ParseOperand(const std::string& text, ExtendedBits& out, std::string& why) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    const std::string rest = text.substr(i);
    const uint16_t sign = negative ? extended::SignBit : 0;
    if (Lower(rest, "inf") || Lower(rest, "infinity")) {
        out = ExtendedBits{extended::Infinity.significand, uint16_t(extended::MaxField | sign)};
        return true;
    }
    if (Lower(rest, "nan")) {
        // As strtold reads it: "-nan" is the x87's default NaN, "nan" its positive twin.
        out = ExtendedBits{extended::DefaultNaN.significand, uint16_t(0x7FFF | sign)};
        return true;
    }
    if (rest.size() < 3 || rest[0] != '0' || (rest[1] | 0x20) != 'x') {
        why = "not a hexadecimal constant: " + Quoted(text);
        return false;
    }
    // value = digits * 2^scale, the digits kept in 128 bits (zeros past them
    // only move the scale).
    uint128 digits = 0;
    long scale = 0;
    bool point = false, any = false;
    size_t k = 2;
    for (; k < rest.size() && rest[k] != 'p' && rest[k] != 'P'; k++) {
        if (rest[k] == '.') {
            if (point) {
                why = "two points in " + Quoted(text);
                return false;
            }
            point = true;
            continue;
        }
        const int d = HexDigit(rest[k]);
        if (d < 0) {
            why = "not a hexadecimal digit in " + Quoted(text);
            return false;
        }
        any = true;
        if (digits >> 124) {
            if (d != 0) {
                why = "more than 64 significant bits in " + Quoted(text);
                return false;
            }
            if (!point) scale += 4;
            continue;
        }
        digits = (digits << 4) | uint128(d);
        if (point) scale -= 4;
    }
    if (!any || k >= rest.size()) {
        why = "no digits or no binary exponent (p) in " + Quoted(text);
        return false;
    }
    // The exponent: decimal, with a sign, bounded well past the format.
    size_t e = k + 1;
    bool expNegative = false;
    if (e < rest.size() && (rest[e] == '-' || rest[e] == '+')) expNegative = rest[e++] == '-';
    if (e >= rest.size()) {
        why = "no exponent digits in " + Quoted(text);
        return false;
    }
    long exponent = 0;
    for (; e < rest.size(); e++) {
        if (rest[e] < '0' || rest[e] > '9') {
            why = "bad exponent in " + Quoted(text);
            return false;
        }
        if (exponent < 100000) exponent = exponent * 10 + (rest[e] - '0');
    }
    scale += expNegative ? -exponent : exponent;
    if (digits == 0) {
        out = ExtendedBits{0, sign};
        return true;
    }
    // Drop trailing zero bits, then the rest must fit 64 bits.
    while (!(digits & 1)) {
        digits >>= 1;
        scale++;
    }
    int bits = 0;
    while (bits < 128 && (digits >> bits) != 0) bits++;
    if (bits > 64) {
        why = "more than 64 significant bits in " + Quoted(text);
        return false;
    }
    const long top = scale + bits - 1;  // the exponent of the leading bit
    if (top > extended::Bias) {
        why = "too large for the format: " + Quoted(text);
        return false;
    }
    uint64_t significand = uint64_t(digits) << (64 - bits);
    if (top >= 1 - extended::Bias) {
        out = ExtendedBits{significand, uint16_t((top + extended::Bias) | sign)};
        return true;
    }
    // Subnormal: exact only if no bit falls off the bottom.
    const long shift = (1 - extended::Bias) - top;
    if (shift >= 64 || (significand & ((uint64_t(1) << shift) - 1))) {
        why = "not exact in the format: " + Quoted(text);
        return false;
    }
    out = ExtendedBits{significand >> shift, sign};
    return true;
}

static bool IsNaN(ExtendedBits b) { return (b.signExponent & 0x7FFF) == 0x7FFF && (b.significand << 1) != 0; }

// As printf("%La") writes an x87 long double.
static std::string Format(ExtendedBits b) {
    const bool negative = b.signExponent & extended::SignBit;
    const int field = b.signExponent & extended::MaxField;
    std::string s = negative ? "-" : "";
    if (field == extended::MaxField) return s + (b.significand << 1 ? "nan" : "inf");
    if (field == 0 && b.significand == 0) return s + "0x0p+0";
    static const char hex[] = "0123456789abcdef";
    s += "0x";
    s += hex[b.significand >> 60];
    uint64_t rest = b.significand << 4;
    if (rest) {
        s += '.';
        while (rest) {
            s += hex[rest >> 60];
            rest <<= 4;
        }
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "p%+d", (field == 0 ? 1 : field) - extended::Bias - 3);
    return s + exponent;
}

bool ExtcalcAnswer(const std::string& line, std::string& result, std::string& why) {
    std::istringstream words(line);
    std::string op, a, b, extra;
    words >> op >> a;
    const bool unary = op == "sin" || op == "cos";
    const bool binary = op == "add" || op == "sub" || op == "mul" || op == "div";
    if (!unary && !binary) {
        why = "unknown operation: " + Quoted(op);
        return false;
    }
    if (binary) words >> b;
    if (a.empty() || (binary && b.empty())) {
        why = Quoted(op) + " needs " + (binary ? "two operands" : "one operand");
        return false;
    }
    if (words >> extra) {
        why = "more operands than " + Quoted(op) + " takes";
        return false;
    }
    ExtendedBits x, y{};
    if (!ParseOperand(a, x, why) || (binary && !ParseOperand(b, y, why))) return false;
    // The x87 hands a NaN operand on with its sign: the game's arithmetic has
    // only the default NaN (-nan), so a NaN typed in is answered here.
    const bool nanX = IsNaN(x), nanY = binary && IsNaN(y);
    if (nanX || nanY) {
        // Of two (same significand), the positive one, as the x87 gives it.
        const ExtendedBits n = nanX && nanY ? ((x.signExponent & 0x8000) ? y : x) : nanX ? x : y;
        result = Format(n);
        return true;
    }
    const Extended ex = FromBits(x), ey = FromBits(y);
    Extended r;
    if (op == "add")
        r = ex + ey;
    else if (op == "sub")
        r = ex - ey;
    else if (op == "mul")
        r = ex * ey;
    else if (op == "div")
        r = ex / ey;
    else if (op == "sin")
        r = SinX(ex);
    else
        r = CosX(ex);
    result = Format(BitsOf(r));
    return true;
}
