// state.cpp - the game's state as one record.
#include "game/state.h"

#include "game/aim.h"
#include "platform/platform.h"

void ResetGameState() { RestoreGameState(GameState{}); }

GameState SaveGameState() {
    GameState s;
    for (int i = 0; i < ParticleCount; i++) s.particles[i] = Particles[i];
    s.angle = Angle;
    s.power = Power;
    s.swingCounter = SwingCounter;
    s.powerStep = PowerStep;
    s.angleLocked = AngleLocked;
    s.powerLocked = PowerLocked;
    s.randSeed = RandSeed;
    return s;
}

void RestoreGameState(const GameState& s) {
    for (int i = 0; i < ParticleCount; i++) Particles[i] = s.particles[i];
    Angle = s.angle;
    Power = s.power;
    SwingCounter = s.swingCounter;
    PowerStep = s.powerStep;
    AngleLocked = s.angleLocked;
    PowerLocked = s.powerLocked;
    RandSeed = s.randSeed;
}
