// state.h - the game's whole state in one place: back to the zero of program
// start, or kept and put back, for programs that play a game more than once
// (tests, benchmarks).
//
//   ResetGameState();                // as before StartGame
//   GameState s = SaveGameState();   // ... frames ...
//   RestoreGameState(s);             // the same frames play again
//   AimState a = SaveAim();          // the aiming alone, likewise
#pragma once

#include <cstdint>

#include "arith/real48.h"
#include "game/particle.h"

// The aiming values (game/aim.h), to branch the aiming at a frame and come back.
struct AimState {
    Real48 angle, power;
    uint8_t swingCounter;
    int8_t powerStep;
    bool angleLocked, powerLocked;
};

// Everything that a frame reads and changes besides the pictures, the back
// buffer and the keyboard: the particles, the aiming values and the random
// generator's state (the droplets draw from it).
struct GameState {
    Particle particles[ParticleCount];
    AimState aim;
    uint32_t randSeed;
};

// Every value of GameState back to zero, as when the program starts.
void ResetGameState();
GameState SaveGameState();
void RestoreGameState(const GameState& s);
AimState SaveAim();
void RestoreAim(const AimState& s);
