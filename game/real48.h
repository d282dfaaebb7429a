// real48.h - the 6-byte real that holds every stored physics value.
//
// Arithmetic is done in Extended (the x87's 80-bit format, 64-bit significand,
// round to nearest even) and each result is rounded to a Real48 when stored:
//
//   p.vy = ToReal48(ToExtended(p.vy) + ToExtended(p.ay) * 0.25L);
//
// Layout, as the original stored it: byte 0 the exponent (bias 129, 0 means the
// value 0), bytes 1..5 the 39 fraction bits below an implicit leading 1, least
// significant byte first, and the sign in bit 7 of byte 5. 40 significant bits.
//
// Extended is named here and nowhere else, so a software implementation can take
// over on processors without the x87 format without touching the game code.
#pragma once

#include <cstdint>
#include <limits>

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64 && std::numeric_limits<Extended>::radix == 2,
              "Splash needs the x87 80-bit long double (64-bit significand) for exact physics");

struct Real48 {
    uint8_t bytes[6];
};

// Exact: every Real48 is an Extended (and a double).
Extended ToExtended(Real48 r);
// Rounds to 40 significant bits, halfway cases away from zero. A magnitude that
// rounds below 2^-128 becomes 0; one of 2^127 or more (or not a number) ends the
// program with run-time error 205.
Real48 ToReal48(Extended e);
// Convenience for tests and traces: the exact value as a double.
double ToDouble(Real48 r);

// Whole numbers from reals (the caller keeps them in range).
int32_t Trunc(Extended e);  // toward zero
int32_t Round(Extended e);  // to nearest, halfway to the even one

// Constants held to extended precision: the nearest 64-bit-significand values.
constexpr Extended Pi = 3.14159265358979323846264338327950288L;
constexpr Extended PointOne = 0.1L;
constexpr Extended OnePointNine = 1.9L;

// sin and cos in extended precision (arguments in radians).
Extended SinX(Extended r);
Extended CosX(Extended r);
