// extcalc - the game's arithmetic on the command line, for porting Splash and
// for reading traces. Each line of standard input is
//   OP A [B]      OP one of add sub mul div (two operands) or sin cos (one)
// with each operand a C hexadecimal floating constant as printf("%La") writes
// an x87 long double (0xc.90fdaa22168c235p-2, -0x0p+0, 0x0.000000000000001p-16385,
// inf, -inf, nan, -nan). Each answer is written the same way, one line per
// line read, in order. Blank lines are skipped. A line that cannot be read
// gets one line on standard error and no answer; the exit code is then 2.
//   extcalc < lines
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "arith/extended.h"
#include "files/cmdline.h"
#include "files/outfile.h"

namespace {

using uint128 = unsigned __int128;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Lower(const std::string& s, const char* word) {
    size_t i = 0;
    for (; word[i]; i++)
        if (i >= s.size() || (s[i] | 0x20) != word[i]) return false;
    return i == s.size();
}

// An operand, exactly; false with a reason if it is not one.
bool ParseOperand(const std::string& text, ExtendedBits& out, std::string& why) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    const std::string rest = text.substr(i);
    const uint16_t sign = negative ? 0x8000 : 0;
    if (Lower(rest, "inf") || Lower(rest, "infinity")) {
        out = ExtendedBits{extended::Infinity.significand, uint16_t(0x7FFF | sign)};
        return true;
    }
    if (Lower(rest, "nan")) {
        out = extended::DefaultNaN;  // the one NaN of the arithmetic
        return true;
    }
    if (rest.size() < 3 || rest[0] != '0' || (rest[1] | 0x20) != 'x') {
        why = "not a hexadecimal constant: " + text;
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
                why = "two points in " + text;
                return false;
            }
            point = true;
            continue;
        }
        const int d = HexDigit(rest[k]);
        if (d < 0) {
            why = "not a hexadecimal digit in " + text;
            return false;
        }
        any = true;
        if (digits >> 124) {
            if (d != 0) {
                why = "more than 64 significant bits in " + text;
                return false;
            }
            if (!point) scale += 4;
            continue;
        }
        digits = (digits << 4) | uint128(d);
        if (point) scale -= 4;
    }
    if (!any || k >= rest.size()) {
        why = "no digits or no binary exponent (p) in " + text;
        return false;
    }
    // The exponent: decimal, with a sign, bounded well past the format.
    size_t e = k + 1;
    bool expNegative = false;
    if (e < rest.size() && (rest[e] == '-' || rest[e] == '+')) expNegative = rest[e++] == '-';
    if (e >= rest.size()) {
        why = "no exponent digits in " + text;
        return false;
    }
    long exponent = 0;
    for (; e < rest.size(); e++) {
        if (rest[e] < '0' || rest[e] > '9') {
            why = "bad exponent in " + text;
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
        why = "more than 64 significant bits in " + text;
        return false;
    }
    const long top = scale + bits - 1;  // the exponent of the leading bit
    if (top > extended::Bias) {
        why = "too large for the format: " + text;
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
        why = "not exact in the format: " + text;
        return false;
    }
    out = ExtendedBits{significand >> shift, sign};
    return true;
}

// As printf("%La") writes an x87 long double.
std::string Format(ExtendedBits b) {
    const bool negative = b.signExponent & 0x8000;
    const int field = b.signExponent & 0x7FFF;
    std::string s = negative ? "-" : "";
    if (field == 0x7FFF) return s + (b.significand << 1 ? "nan" : "inf");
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

bool Answer(const std::string& line, std::string& result, std::string& why) {
    std::istringstream words(line);
    std::string op, a, b, extra;
    words >> op >> a;
    const bool unary = op == "sin" || op == "cos";
    const bool binary = op == "add" || op == "sub" || op == "mul" || op == "div";
    if (!unary && !binary) {
        why = "unknown operation: " + op;
        return false;
    }
    if (binary) words >> b;
    if (a.empty() || (binary && b.empty())) {
        why = op + " needs " + (binary ? "two operands" : "one operand");
        return false;
    }
    if (words >> extra) {
        why = "more operands than " + op + " takes";
        return false;
    }
    ExtendedBits x, y{};
    if (!ParseOperand(a, x, why) || (binary && !ParseOperand(b, y, why))) return false;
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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app;
    CommandLineStart(app, "extcalc",
                     "The game's arithmetic on the command line: each line of standard input is add|sub|mul|div A B "
                     "or sin|cos A, each operand as printf(\"%La\") writes an x87 long double; each answer is one "
                     "line on standard output.");
    CommandLineParse(app, argc, argv);
    std::ios::sync_with_stdio(false);
    std::string line, result, why;
    long number = 0;
    int status = 0;
    while (std::getline(std::cin, line)) {
        number++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (Answer(line, result, why)) {
            std::cout << result << '\n';
        } else {
            std::cout.flush();
            std::fprintf(stderr, "extcalc: line %ld: %s\n", number, why.c_str());
            status = 2;
        }
    }
    std::cout.flush();
    if (!std::cout) OutputFailed(WriteFailure("the standard output", errno));
    FinishStandardOutput();
    return status;
}
