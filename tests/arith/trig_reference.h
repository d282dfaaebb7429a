// trig_reference.h - what MPFR says: the bits of 2/pi and pi/4, the table
// points of sincos.cpp, and sine and cosine rounded to a 64-bit significand.
// For the tests only; the game never links MPFR.
#pragma once

// mpfr.h declares mpfr_set_uj_2exp only when asked.
#include <stdint.h>
#define MPFR_USE_INTMAX_T 1

#include <gmp.h>
#include <mpfr.h>

#include <cstdlib>

#include "arith/extended.h"

namespace reference {

constexpr int TwoOverPiWords = 272;
constexpr int PiQuarterWords = 17;
constexpr int TablePoints = 51;

// The lowest 64 bits of z >= 0, whatever the size of a limb.
inline uint64_t Low64(const mpz_t z) {
    mpz_t hi, lo;
    mpz_init(hi);
    mpz_init(lo);
    mpz_fdiv_q_2exp(hi, z, 32);
    mpz_fdiv_r_2exp(hi, hi, 32);
    mpz_fdiv_r_2exp(lo, z, 32);
    const uint64_t w = (uint64_t(mpz_get_ui(hi)) << 32) | mpz_get_ui(lo);
    mpz_clear(hi);
    mpz_clear(lo);
    return w;
}

// Word i of floor(c * 2^(64 * words)), most significant first, for the
// constant c in [0, 1) that make() sets at the given precision.
template <typename Make>
inline uint64_t FractionWord(int words, int i, Make make) {
    mpfr_t c;
    mpfr_init2(c, 64 * (words + 2));
    make(c);
    mpfr_mul_2si(c, c, 64 * words, MPFR_RNDN);  // exact
    mpz_t z;
    mpz_init(z);
    mpfr_get_z(z, c, MPFR_RNDZ);
    mpz_fdiv_q_2exp(z, z, 64 * (words - 1 - i));
    const uint64_t w = Low64(z);
    mpz_clear(z);
    mpfr_clear(c);
    return w;
}

inline uint64_t TwoOverPiWord(int i) {
    return FractionWord(TwoOverPiWords, i, [](mpfr_t c) {
        mpfr_const_pi(c, MPFR_RNDN);
        mpfr_ui_div(c, 2, c, MPFR_RNDN);
    });
}

inline uint64_t PiQuarterWord(int i) {
    return FractionWord(PiQuarterWords, i, [](mpfr_t c) {
        mpfr_const_pi(c, MPFR_RNDN);
        mpfr_div_2ui(c, c, 2, MPFR_RNDN);
    });
}

// sin(i/64) or cos(i/64) * 2^128 to the nearest whole number, as {high, low}.
inline void TableEntry(int i, bool cosine, uint64_t w[2]) {
    mpfr_t v;
    mpfr_init2(v, 256);
    mpfr_set_si(v, i, MPFR_RNDN);
    mpfr_div_2ui(v, v, 6, MPFR_RNDN);
    if (cosine)
        mpfr_cos(v, v, MPFR_RNDN);
    else
        mpfr_sin(v, v, MPFR_RNDN);
    mpfr_mul_2ui(v, v, 128, MPFR_RNDN);
    mpz_t z;
    mpz_init(z);
    mpfr_get_z(z, v, MPFR_RNDN);
    w[1] = Low64(z);
    mpz_fdiv_q_2exp(z, z, 64);
    w[0] = Low64(z);
    mpz_clear(z);
    mpfr_clear(v);
}

// x exactly, for a finite x.
inline void SetExact(mpfr_t m, ExtendedBits x) {
    const int field = x.signExponent & 0x7FFF;
    const int exponent = (field == 0 ? 1 : field) - extended::Bias - 63;
    mpfr_set_uj_2exp(m, x.significand, exponent, MPFR_RNDN);  // exact at 64 bits
    if (x.signExponent & 0x8000) mpfr_neg(m, m, MPFR_RNDN);
}

// A nonzero finite MPFR value of at most 64 bits, in the normal range.
inline ExtendedBits BitsOfExact(mpfr_t m) {
    if (mpfr_zero_p(m)) return ExtendedBits{0, uint16_t(mpfr_signbit(m) ? 0x8000 : 0)};
    mpz_t z;
    mpz_init(z);
    const mpfr_exp_t e = mpfr_get_z_2exp(z, m);
    const bool negative = mpz_sgn(z) < 0;
    mpz_abs(z, z);
    // Exactly 64 bits: precision 64.
    const int bits = int(mpz_sizeinbase(z, 2));
    mpz_mul_2exp(z, z, 64 - bits);
    const long exponent = long(e) - (64 - bits);
    const uint64_t significand = Low64(z);
    mpz_clear(z);
    const long field = exponent + 63 + extended::Bias;
    if (field < 1 || field >= 0x7FFF) std::abort();  // outside what the tests ask for
    return ExtendedBits{significand, uint16_t(field | (negative ? 0x8000 : 0))};
}

// sin or cos of a finite x, rounded to nearest with a 64-bit significand.
inline ExtendedBits SinCos(ExtendedBits x, bool cosine) {
    mpfr_t m, y;
    mpfr_init2(m, 64);
    mpfr_init2(y, 64);
    SetExact(m, x);
    if (cosine)
        mpfr_cos(y, m, MPFR_RNDN);
    else
        mpfr_sin(y, m, MPFR_RNDN);
    ExtendedBits b;
    if (!cosine && (x.signExponent & 0x7FFF) == 0)
        b = x;  // sin of a subnormal or zero is itself, below MPFR's view of the format
    else
        b = BitsOfExact(y);
    mpfr_clear(m);
    mpfr_clear(y);
    return b;
}

}  // namespace reference
