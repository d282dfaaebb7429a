// particle.cpp - the particle records and their motion.
#include "game/particle.h"

Particle Particles[ParticleCount];
