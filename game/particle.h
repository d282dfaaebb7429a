// particle.h - everything that moves: the ball (index 0) and twenty droplets.
#pragma once

#include <cstdint>

#include "game/real48.h"

struct Particle {
    Real48 x, y;    // position in pixels; the pixel is the value truncated toward zero
    Real48 vx, vy;  // pixels per time unit; vy > 0 is downwards
    Real48 ay;      // vertical acceleration, downwards
    uint8_t colour;
    bool stopped;  // met a solid colour or the right edge in its last step
    bool inWater;  // the colour under it in its last step was 164
};

constexpr int ParticleCount = 21;
constexpr int Ball = 0;

// Zero at program start; index 0 the ball, 1..20 the droplets.
extern Particle Particles[ParticleCount];
