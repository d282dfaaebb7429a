// sincos.cpp - sine and cosine, correctly rounded to a 64-bit significand,
// in integer arithmetic only, so that every target gives the same bits.
//
// 1. Reduction: |x| = m * 2^q. y = |x| * 2/pi modulo 4 comes from a window of
//    the bits of 2/pi (Payne and Hanek): the bits above the window add
//    multiples of 4, those below it less than 2^(66 - 64 * words). y = k + f
//    with k whole and |f| <= 1/2; r = |f| * pi/2 lies in [0, pi/4].
// 2. Evaluation in fixed point. The fast path (128 bits) takes the nearest of
//    the points i/64 and sums sin(i/64 + h) = sin(i/64) cos h + cos(i/64) sin h
//    with short series in h^2 <= 2^-14; near 0 it works relative to r, so a
//    tiny r keeps its precision. The slow path takes a wider window and sums
//    the series of r itself in 512, then 1024 bits.
// 3. Rounding test (Ziv): each path bounds its error; when the value minus
//    and plus the bound round to the same 64-bit number, that number is the
//    correctly rounded result. The fast path settles all but about 2^-50 of
//    the arguments, the slow path the rest.
//
// What holds: the result is the correctly rounded one whenever a path passes
// its test, which the bounds below prove. Every argument the game forms, and
// several million others below 2^10 and next to multiples of pi/2, have been
// checked against MPFR (tests/arith). Beyond, the reduction works for every
// finite x; an argument whose sine lay within about 2^-900 of a rounding
// boundary (none is known, and by the usual estimate none exists in the
// format) would get the 1024-bit value rounded, without the proof.
// NaN and the infinities give the NaN.
#include <bit>

#include "arith/extended.h"
#include "arith/sincos_tables.h"
#include "arith/uint128.h"

using namespace sincos;

namespace {

// ---------------------------------------------------------------- 128 bits

// floor(a * b / 2^128)
inline uint128 MulHigh(uint128 a, uint128 b) {
    const uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64), b0 = uint64_t(b), b1 = uint64_t(b >> 64);
    const uint128 p00 = uint128(a0) * b0, p01 = uint128(a0) * b1, p10 = uint128(a1) * b0, p11 = uint128(a1) * b1;
    const uint128 middle = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
    return p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
}

constexpr uint128 Word128(const uint64_t w[2]) { return (uint128(w[0]) << 64) | w[1]; }

// 64 bits of 2/pi from bit index b on (index 0 has the weight 2^-1); bits
// before the binary point are 0.
inline uint64_t TwoOverPiBits(int b) {
    if (b < 0) return b <= -64 ? 0 : TwoOverPi[0] >> -b;
    const int word = b / 64, shift = b % 64;
    if (shift == 0) return TwoOverPi[word];
    return (TwoOverPi[word] << shift) | (TwoOverPi[word + 1] >> (64 - shift));
}

// 1/n! * 2^128, rounded down, for the series.
constexpr uint128 InverseFactorial(int n) {
    uint128 f = 1;
    for (int k = 2; k <= n; k++) f *= uint128(k);
    return ~uint128(0) / f;  // f is no power of two beyond n = 2, so this is floor(2^128 / f)
}

// D(z) = 1 - cos(sqrt z) = z/2! - z^2/4! + ... and E(z) = 1 - sin(sqrt z)/sqrt z
// = z/3! - z^2/5! + ..., for z <= 2^-14 as a 128-bit fraction. Six terms leave
// out less than z^7/14! < 2^-134; the truncations of Horner's scheme add less
// than 2 units of 2^-128, and the coefficients (each less than a unit low)
// less than another.
inline uint128 SeriesD(uint128 z) {
    uint128 s = InverseFactorial(12);
    s = InverseFactorial(10) - MulHigh(z, s);
    s = InverseFactorial(8) - MulHigh(z, s);
    s = InverseFactorial(6) - MulHigh(z, s);
    s = InverseFactorial(4) - MulHigh(z, s);
    s = (uint128(1) << 127) - MulHigh(z, s);  // 1/2! exactly
    return MulHigh(z, s);
}
inline uint128 SeriesE(uint128 z) {
    uint128 s = InverseFactorial(13);
    s = InverseFactorial(11) - MulHigh(z, s);
    s = InverseFactorial(9) - MulHigh(z, s);
    s = InverseFactorial(7) - MulHigh(z, s);
    s = InverseFactorial(5) - MulHigh(z, s);
    s = InverseFactorial(3) - MulHigh(z, s);
    return MulHigh(z, s);
}

// ---------------------------------------------------------------- rounding

constexpr int Bias = extended::Bias;

// Rounds m * 2^(exponent - 128) (m > 0, below 2^128) to nearest even; the
// values here lie far inside the normal range.
ExtendedBits RoundValue(uint128 m, int exponent) {
    const int shift = LeadingZeros128(m);
    m <<= shift;
    exponent -= shift;  // now m * 2^(exponent - 128), top bit set
    uint64_t kept = uint64_t(m >> 64);
    const uint64_t rest = uint64_t(m);
    if (rest > extended::IntegerBit || (rest == extended::IntegerBit && (kept & 1))) {
        kept++;
        if (kept == 0) {
            kept = extended::IntegerBit;
            exponent++;
        }
    }
    return ExtendedBits{kept, uint16_t(exponent - 1 + Bias)};
}

bool SameBits(ExtendedBits a, ExtendedBits b) {
    return a.significand == b.significand && a.signExponent == b.signExponent;
}

// The test: value m * 2^(exponent - 128) within bound units of its last bit.
bool RoundsSurely(uint128 m, int exponent, uint128 bound, ExtendedBits& result) {
    if (bound >= m) return false;
    const ExtendedBits low = RoundValue(m - bound, exponent);
    const uint128 top = m + bound;
    // Past 2^128 the upper end is at least 2^exponent, which is representable.
    const ExtendedBits high =
        top < m ? ExtendedBits{extended::IntegerBit, uint16_t(exponent + Bias)} : RoundValue(top, exponent);
    if (!SameBits(low, high)) return false;
    result = low;
    return true;
}

// ---------------------------------------------------------------- reduction

struct Reduced {
    int quadrant;   // k mod 4
    bool negative;  // f < 0
    int zeros;      // |f| in [2^-(zeros+1), 2^-zeros)
};

// The fast path: a window of three words. On return g holds |f| * 2^(128 +
// zeros), normalised, too low by less than 2^(zeros + 2) + 1 units.
bool ReduceFast(uint64_t m, int q, Reduced& red, uint128& g) {
    const int a = q - 2;
    const uint64_t w0 = TwoOverPiBits(a), w1 = TwoOverPiBits(a + 64), w2 = TwoOverPiBits(a + 128);
    // P = m * (w0 w1 w2); y = P * 2^(2 - 192) modulo 4: the top word drops out.
    const uint128 p2 = uint128(m) * w2, p1 = uint128(m) * w1, p0 = uint128(m) * w0;
    const uint64_t r0 = uint64_t(p2);
    const uint128 s1 = (p2 >> 64) + uint64_t(p1);
    const uint64_t r1 = uint64_t(s1);
    const uint128 s2 = (s1 >> 64) + (p1 >> 64) + uint64_t(p0);
    const uint64_t r2 = uint64_t(s2);
    int quadrant = int(r2 >> 62);
    // The fraction, 190 bits, moved to the top of 192.
    uint64_t f2 = (r2 << 2) | (r1 >> 62), f1 = (r1 << 2) | (r0 >> 62), f0 = r0 << 2;
    bool negative = false;
    if (f2 >> 63) {  // f >= 1/2: the next quadrant, from below
        quadrant++;
        negative = true;
        f0 = ~f0 + 1;
        f1 = ~f1 + (f0 == 0);
        f2 = ~f2 + (f0 == 0 && f1 == 0);
    }
    int zeros;
    uint128 top;
    if (f2 != 0) {
        zeros = std::countl_zero(f2);
        top = (uint128(f2) << 64) | f1;
        if (zeros) top = (top << zeros) | (f0 >> (64 - zeros));
    } else if (f1 != 0) {
        zeros = 64 + std::countl_zero(f1);
        top = (uint128(f1) << 64) | f0;
        top <<= zeros - 64;
    } else {
        return false;
    }
    // Beyond this, the 2^-126 of the window would swamp the 64 bits.
    if (zeros > 50) return false;
    red = Reduced{quadrant & 3, negative, zeros};
    g = top;
    return true;
}

// ---------------------------------------------------------------- fast path

// sin r (cosine false) or cos r, for r = |f| * pi/2, as m * 2^(exponent - 128)
// within bound units of m.
struct Value {
    uint128 m;
    int exponent;
    uint128 bound;
};

Value EvaluateFast(uint128 g, int zeros, bool cosine) {
    // R = g * pi/4 * 2^-128: r = R * 2^(1 - zeros - 128), R in [0.19, 0.79) * 2^128.
    const uint128 piQuarter = (uint128(PiQuarter[0]) << 64) | PiQuarter[1];
    uint128 rr = MulHigh(g, piQuarter);
    // The error of r, in units of R: g's (2^(zeros + 2) + 1, times pi/4 < 1)
    // and two truncations; then at most two more doublings below.
    const int shift = LeadingZeros128(rr);  // 0 .. 2
    rr <<= shift;
    const int exponent = 1 - zeros - shift;  // r = rr * 2^(exponent - 128), rr normalised
    const uint128 rBound = ((uint128(1) << (zeros + 2)) + 3) << shift;
    if (exponent <= -7) {
        // r < 2^-7: series in z = r^2 <= 2^-14, relative to r for the sine.
        // z is good to 2 units; the series to 3 more.
        const int zShift = -2 * exponent;
        const uint128 z = zShift >= 128 ? 0 : MulHigh(rr, rr) >> zShift;
        if (cosine) {
            // cos r = 1 - D(z), just below 1; z's error moves D by less than z * |dr/r|.
            const uint128 m = ~SeriesD(z);  // 2^128 - 1 - D
            return Value{m, 0, 8 + (rBound >> 13)};
        }
        const uint128 m = rr - MulHigh(rr, SeriesE(z));
        return Value{m, exponent, 8 + rBound};
    }
    // Nearest point i/64 and h = r - i/64, |h| <= 1/128, all in units of 2^-128.
    const uint128 r = rr >> -exponent;  // one more unit of error
    const int i = int((r + (uint128(1) << 121)) >> 122);
    const uint128 point = uint128(i) << 122;
    const bool below = r < point;
    const uint128 h = below ? point - r : r - point;
    const uint128 z = MulHigh(h, h);
    const uint128 d = SeriesD(z);
    const uint128 sinH = h - MulHigh(h, SeriesE(z));
    const uint128 sinI = Word128(SinTable[i]);
    const uint128 cosI = i == 0 ? ~uint128(0) : Word128(CosTable[i]);
    uint128 m;
    if (!cosine) {
        // sin(i/64 + h) = sin(i/64) (1 - D) + cos(i/64) sin h
        m = sinI - MulHigh(sinI, d);
        m = below ? m - MulHigh(cosI, sinH) : m + MulHigh(cosI, sinH);
    } else {
        // cos(i/64 + h) = cos(i/64) (1 - D) - sin(i/64) sin h
        m = cosI - MulHigh(cosI, d);
        m = below ? m + MulHigh(sinI, sinH) : m - MulHigh(sinI, sinH);
    }
    // The table's half unit twice, the series' 3, four truncations, and r's
    // error (its units are at most those of the result's, as the slope is at
    // most 1), plus the unit of the shift above.
    return Value{m, 0, 16 + (rBound >> -exponent) + 2};
}

// ---------------------------------------------------------------- slow path

constexpr int MaxWords = 16;

// A fraction of n words, least significant first: value = sum w[i] 2^(64 (i - n)).
struct Wide {
    uint64_t w[MaxWords + 1];
};

// floor(a * b), both fractions of n words.
void WideMul(const Wide& a, const Wide& b, Wide& out, int n) {
    uint64_t product[2 * MaxWords + 1] = {};
    for (int i = 0; i < n; i++) {
        uint64_t carry = 0;
        for (int j = 0; j < n; j++) {
            const uint128 t = uint128(a.w[i]) * b.w[j] + product[i + j] + carry;
            product[i + j] = uint64_t(t);
            carry = uint64_t(t >> 64);
        }
        product[i + n] = carry;
    }
    for (int i = 0; i < n; i++) out.w[i] = product[i + n];
}

// floor(a / d)
void WideDivide(Wide& a, uint64_t d, int n) {
    uint128 rest = 0;
    for (int i = n - 1; i >= 0; i--) {
        const uint128 cur = (rest << 64) | a.w[i];
        a.w[i] = uint64_t(cur / d);
        rest = cur % d;
    }
}

void WideAdd(Wide& a, const Wide& b, int n) {
    unsigned carry = 0;
    for (int i = 0; i < n; i++) {
        const uint128 t = uint128(a.w[i]) + b.w[i] + carry;
        a.w[i] = uint64_t(t);
        carry = unsigned(t >> 64);
    }
}

void WideSub(Wide& a, const Wide& b, int n) {
    unsigned borrow = 0;
    for (int i = 0; i < n; i++) {
        const uint64_t t = a.w[i] - b.w[i] - borrow;
        borrow = (a.w[i] < b.w[i]) || (a.w[i] - b.w[i] < borrow);
        a.w[i] = t;
    }
}

bool WideZero(const Wide& a, int n) {
    for (int i = 0; i < n; i++)
        if (a.w[i]) return false;
    return true;
}

int WideLeadingZeros(const Wide& a, int n) {
    for (int i = n - 1; i >= 0; i--)
        if (a.w[i]) return (n - 1 - i) * 64 + std::countl_zero(a.w[i]);
    return 64 * n;
}

void WideShiftLeft(Wide& a, int s, int n) {
    const int words = s / 64, bits = s % 64;
    for (int i = n - 1; i >= 0; i--) {
        const int from = i - words;
        uint64_t v = from >= 0 ? a.w[from] << bits : 0;
        if (bits && from - 1 >= 0) v |= a.w[from - 1] >> (64 - bits);
        a.w[i] = v;
    }
}

void WideShiftRight(Wide& a, int s, int n) {
    const int words = s / 64, bits = s % 64;
    for (int i = 0; i < n; i++) {
        const int from = i + words;
        uint64_t v = from < n ? a.w[from] >> bits : 0;
        if (bits && from + 1 < n) v |= a.w[from + 1] << (64 - bits);
        a.w[i] = v;
    }
}

// sum over k >= 1 of (-1)^(k+1) z^k / (first + 2k - 2)!... that is D (first
// 2) or E (first 3); terms counts the terms summed. Each term is low by at
// most 2 units more than the one before it, times a factor below 1/2, so by
// less than 4; the terms left out are below one unit.
void WideSeries(const Wide& z, int first, int n, Wide& sum, int& terms) {
    Wide term = z;
    WideDivide(term, 2, n);
    if (first == 3) WideDivide(term, 3, n);
    Wide plus = term, minus = {};
    terms = 1;
    for (int k = first + 1; !WideZero(term, n); k += 2) {
        WideMul(term, z, term, n);
        WideDivide(term, uint64_t(k) * uint64_t(k + 1), n);
        if (terms % 2)
            WideAdd(minus, term, n);
        else
            WideAdd(plus, term, n);
        terms++;
    }
    sum = plus;
    WideSub(sum, minus, n);
}

// Rounds the top 128 bits of a wide m * 2^(exponent - 64 n) with its bound,
// the lower words deciding through the test on the top two.
bool WideRoundsSurely(const Wide& m, int exponent, int n, const Wide& bound, ExtendedBits& result) {
    Wide low = m, high = m;
    WideSub(low, bound, n);
    WideAdd(high, bound, n);
    // Both ends as 128-bit values with the rest folded into a sticky bit,
    // which is enough: rounding looks at bit 64 of the 128 and below.
    auto top = [n](const Wide& v, int& e) {
        Wide t = v;
        const int s = WideLeadingZeros(t, n);
        WideShiftLeft(t, s, n);
        e -= s;
        bool sticky = false;
        for (int i = 0; i < n - 2; i++) sticky |= t.w[i] != 0;
        return ((uint128(t.w[n - 1]) << 64) | t.w[n - 2]) | sticky;
    };
    int eLow = exponent, eHigh = exponent;
    const uint128 tLow = top(low, eLow), tHigh = top(high, eHigh);
    const ExtendedBits a = RoundValue(tLow, eLow), b = RoundValue(tHigh, eHigh);
    result = RoundValue(top(m, exponent), exponent);
    return SameBits(a, b);
}

// The slow path with windows and fractions of n words, for sin x or cos x
// (cosineOfX): the magnitude of sin r or cos r as the quadrant asks. Gives
// true when the test passed.
bool EvaluateSlow(uint64_t m, int q, bool cosineOfX, int n, int& quadrant, bool& negative, ExtendedBits& result) {
    const int a = q - 2;
    // P = m * window; y = P * 2^(2 - 64 n) modulo 4.
    uint64_t window[MaxWords];
    for (int i = 0; i < n; i++) window[i] = TwoOverPiBits(a + 64 * (n - 1 - i));  // least significant first
    Wide f = {};
    uint64_t carry = 0;
    for (int i = 0; i < n; i++) {
        const uint128 t = uint128(m) * window[i] + carry;
        f.w[i] = uint64_t(t);
        carry = uint64_t(t >> 64);
    }
    quadrant = int(f.w[n - 1] >> 62);
    WideShiftLeft(f, 2, n);
    negative = false;
    if (f.w[n - 1] >> 63) {
        quadrant++;
        negative = true;
        Wide zero = {};
        WideSub(zero, f, n);
        f = zero;
    }
    quadrant &= 3;
    const bool cosine = cosineOfX != bool(quadrant & 1);
    const int zeros = WideLeadingZeros(f, n);
    if (zeros == 64 * n) {
        // Nothing left of f at this width: only an argument within 2^-900
        // of a multiple of pi/2 could get here at the widest.
        result = cosine ? extended::FromInteger(1) : ExtendedBits{0, 0};
        return false;
    }
    // f is off by less than 2^66 units; normalised, by 2^(66 + zeros).
    const bool tooClose = zeros + 66 + 80 > 64 * n;
    if (tooClose && n < MaxWords) return false;
    WideShiftLeft(f, zeros, n);
    Wide piQuarter = {};
    for (int i = 0; i < n; i++) piQuarter.w[i] = PiQuarter[n - 1 - i];
    Wide r;
    WideMul(f, piQuarter, r, n);
    const int shift = WideLeadingZeros(r, n);  // 0 .. 2
    WideShiftLeft(r, shift, n);
    const int exponent = 1 - zeros - shift;  // r = R * 2^(exponent - 64 n)
    // z = r^2 as a fraction.
    Wide z;
    WideMul(r, r, z, n);
    if (-2 * exponent >= 64 * n)
        z = Wide{};
    else
        WideShiftRight(z, -2 * exponent, n);
    Wide series;
    int terms;
    WideSeries(z, cosine ? 2 : 3, n, series, terms);
    // The bound, in units of the last word: r's error (2^(66 + zeros + 2),
    // the product's truncations), the series' 4 per term, and the rest.
    Wide bound = {};
    const int bit = 66 + zeros + 3;
    if (bit / 64 < n) bound.w[bit / 64] = uint64_t(1) << (bit % 64);
    bound.w[0] += uint64_t(8 * terms + 64);
    Wide value;
    int valueExponent;
    if (cosine) {
        // 1 - D, below 1
        value = Wide{};
        WideSub(value, series, n);
        Wide one = {};
        one.w[0] = 1;
        WideSub(value, one, n);
        valueExponent = 0;
    } else {
        Wide product;
        WideMul(r, series, product, n);
        value = r;
        WideSub(value, product, n);
        valueExponent = exponent;
    }
    return WideRoundsSurely(value, valueExponent, n, bound, result) && !tooClose;
}

// ---------------------------------------------------------------- both

ExtendedBits Evaluate(ExtendedBits x, bool cosine) {
    const int field = x.signExponent & extended::MaxField;
    const bool negativeX = x.signExponent & extended::SignBit;
    if (field == extended::MaxField || (field != 0 && !(x.significand & extended::IntegerBit)))
        return extended::DefaultNaN;
    if (x.significand == 0) return cosine ? extended::FromInteger(1) : x;
    const int leading = std::countl_zero(x.significand);
    const uint64_t m = x.significand << leading;
    const int e = (field == 0 ? 1 : field) - Bias - leading;  // |x| in [2^e, 2^(e+1))
    // |x| < 2^-32: sin x = x (1 - d) and cos x = 1 - d' with d, d' below a
    // quarter of the spacing there, so they round to x and to 1.
    if (e < -32) return cosine ? extended::FromInteger(1) : x;
    const int q = e - 63;

    int quadrant = 0;
    bool negativeF = false;
    ExtendedBits magnitude{};
    bool done = false;
    Reduced red;
    uint128 g;
    if (ReduceFast(m, q, red, g)) {
        quadrant = red.quadrant;
        negativeF = red.negative;
        // Quadrants 1 and 3 swap sine and cosine.
        const bool useCosine = cosine != bool(quadrant & 1);
        const Value v = EvaluateFast(g, red.zeros, useCosine);
        done = RoundsSurely(v.m, v.exponent, v.bound, magnitude);
    }
    for (int n = 8; !done && n <= MaxWords; n *= 2) {
        done = EvaluateSlow(m, q, cosine, n, quadrant, negativeF, magnitude);
    }
    // sin x: quadrant 0 sin r, 1 cos r, 2 -sin r, 3 -cos r, with r of f's
    // sign for the sines; cos x: cos r, -sin r, -cos r, sin r.
    const bool useCosine = cosine != bool(quadrant & 1);
    bool negative;
    if (!cosine)
        negative = (quadrant >= 2) != (!useCosine && negativeF);
    else
        negative = (quadrant == 1 || quadrant == 2) != (!useCosine && negativeF);
    if (!cosine && negativeX) negative = !negative;
    if (negative) magnitude.signExponent |= extended::SignBit;
    return magnitude;
}

}  // namespace

Extended SinX(Extended x) { return FromBits(Evaluate(BitsOf(x), false)); }
Extended CosX(Extended x) { return FromBits(Evaluate(BitsOf(x), true)); }
