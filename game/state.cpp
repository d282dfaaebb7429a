// state.cpp - the game's state as one record.
#include "game/state.h"

#include "game/aim.h"
#include "platform/platform.h"

// Copies the global particles, aiming values and random seed into one plain record and back, so a
// reset is just the restoring of a value-initialised record, whose members are all zero.
void ResetGameState() { RestoreGameState(GameState{}); }

// The values stand in the order AimState declares its fields; the two must change together.
AimState SaveAim() { return {Angle, Power, SwingCounter, PowerStep, AngleLocked, PowerLocked}; }

void RestoreAim(const AimState& s) {
    Angle = s.angle;
    Power = s.power;
    SwingCounter = s.swingCounter;
    PowerStep = s.powerStep;
    AngleLocked = s.angleLocked;
    PowerLocked = s.powerLocked;
}

GameState SaveGameState() {
    GameState s;
    for (int i = 0; i < ParticleCount; i++) s.particles[i] = Particles[i];
    s.aim = SaveAim();
    s.randSeed = RandSeed;
    return s;
}

void RestoreGameState(const GameState& s) {
    for (int i = 0; i < ParticleCount; i++) Particles[i] = s.particles[i];
    RestoreAim(s.aim);
    RandSeed = s.randSeed;
}
