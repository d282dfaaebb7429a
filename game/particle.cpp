// particle.cpp - the particle records and their motion.
#include "game/particle.h"

#include <cstddef>
#include <cstring>

#include "screen/display.h"
#include "screen/draw.h"

Particle Particles[ParticleCount];

constexpr Extended TimeStep = ExtendedConstant(0x8000000000000000, -2);  // 0.25
constexpr Extended RightEdge = ToExtended(320);

void InitParticle(Real48 x, Real48 y, Real48 angle, Real48 speed, Real48 acceleration, uint8_t colour, Particle& p) {
    p.colour = colour;
    p.x = x;
    p.y = y;
    p.ay = acceleration;
    const Extended r = ToExtended(angle) * Pi / ToExtended(180);
    p.vx = ToReal48(ToExtended(speed) * CosX(r));
    // Rows grow downwards, so an upward angle gives a negative vy.
    p.vy = ToReal48(-ToExtended(speed) * SinX(r));
    p.stopped = false;
}

// A record whose position, speed and acceleration are all zero bytes, as the
// droplets are until the first splash: a step leaves them zero and meets (0, 0).
static bool AtRestAtOrigin(const Particle& p) {
    // The five values are 30 bytes in a row: read as words.
    static_assert(offsetof(Particle, x) == 0 && offsetof(Particle, ay) == 24 && sizeof(Real48) == 6);
    uint64_t a, b, c;
    uint32_t d;
    uint16_t e;
    const char* at = reinterpret_cast<const char*>(&p);
    std::memcpy(&a, at, 8);
    std::memcpy(&b, at + 8, 8);
    std::memcpy(&c, at + 16, 8);
    std::memcpy(&d, at + 24, 4);
    std::memcpy(&e, at + 28, 2);
    return (a | b | c | d | e) == 0;
}

void StepParticle(Particle& p) {
    if (AtRestAtOrigin(p)) {
        // What the steps below give for it, without the arithmetic.
        uint8_t& pixel = BackBuffer[0];  // GetPixel(0, 0), then PutPixel(0, 0, ...)
        const uint8_t c = pixel;
        p.stopped = c != ColourEmpty && c != ColourDroplet;
        p.inWater = c == ColourWater;
        pixel = p.colour;
        return;
    }
    // Semi-implicit Euler: the new vy moves y. Each stored value is rounded
    // before the next line reads it.
    p.vy = ToReal48(ToExtended(p.vy) + ToExtended(p.ay) * TimeStep);
    p.x = ToReal48(ToExtended(p.x) + ToExtended(p.vx) * TimeStep);
    p.y = ToReal48(ToExtended(p.y) + ToExtended(p.vy) * TimeStep);
    const int16_t column = int16_t(Trunc(ToExtended(p.x)));
    const int16_t row = int16_t(Trunc(ToExtended(p.y)));
    // Read before drawing: what is under the particle decides, not itself.
    const uint8_t c = GetPixel(column, row);
    p.stopped = (c != ColourEmpty && c != ColourDroplet) || ToExtended(p.x) >= RightEdge;
    p.inWater = c == ColourWater;
    PutPixel(column, row, p.colour);
}
