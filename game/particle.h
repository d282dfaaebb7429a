// particle.h - everything that moves: the ball (index 0) and twenty droplets.
//
//   InitParticle(x, y, angle, speed, gravity, 165, Particles[i]);  // launch
//   if (!Particles[i].stopped) StepParticle(Particles[i]);        // each frame
#pragma once

#include <cstdint>

#include "arith/real48.h"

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

// Colours a particle passes through, and the one that stops it in water.
constexpr uint8_t ColourEmpty = 0;
constexpr uint8_t ColourWater = 164;
constexpr uint8_t ColourDroplet = 165;

// Puts p in flight from (x, y): angle in degrees (0 to the right, positive
// upwards), speed in pixels per time unit, acceleration downwards. Clears
// stopped; inWater keeps its value until the next step.
void InitParticle(Real48 x, Real48 y, Real48 angle, Real48 speed, Real48 acceleration, uint8_t colour, Particle& p);
// One time step of 0.25: moves p, stops it on a solid colour under its new
// pixel or at x >= 320, and draws it there.
void StepParticle(Particle& p);
