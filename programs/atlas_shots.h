// atlas_shots.h - every shot the game allows, flown through the game's own
// StepParticle: what splash-atlas and the page's atlas workers share.
//
//   StartGame();                      // the data files, as the game reads them
//   AtlasPrepare();                   // the first frame and the flights' frame
//   std::vector<Shot> shots = ShotsOf(AtlasSwings, 1, SwingFramesPerCycle);
//   for (Shot& s : shots) FlyShot(s);  // BackBuffer: a copy of ChannelFrame
//   text += CsvRow(shots[0]);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/particle.h"
#include "game/state.h"

constexpr uint32_t SwingFramesPerCycle = 256;  // SwingCounter's 256 phases
constexpr int LowestPower = 2;
constexpr int HighestPower = 30;
constexpr int PowerCount = HighestPower - LowestPower + 1;
// One run of the power up and down and up again: every power it reaches.
constexpr int PowerCycleFrames = 56;

enum Outcome : uint8_t { OutcomeWater, OutcomeSolid, OutcomeRightEdge, OutcomeOffScreen, OutcomeCount };
extern const char* const OutcomeNames[OutcomeCount];

struct Shot {
    uint32_t swingFrame;  // the angle's key in this swinging frame, from 1
    uint8_t power;        // 0 while none has been found
    uint8_t keyGap;       // frames from the angle's key to the power's key
    Real48 angle;         // Angle and Power as AimAndLaunch fired them
    Real48 powerValue;
    Particle launch;  // the ball as it was fired
    Particle end;     // the ball after the step that stopped it
    uint32_t flightFrames;
    int16_t column, row;  // the pixel of that step
    uint8_t colour;       // what the step read there
    Outcome outcome;
};

// The back buffer as every frame of a flight has it when the ball moves, and
// the game's first frame (channel, needle, status line); set by AtlasPrepare.
extern std::vector<uint8_t> ChannelFrame;
extern std::vector<uint8_t> AtlasFirstFrame;
// The aiming state before each swinging frame 1 .. count of AtlasPrepare's count.
extern std::vector<AimState> AtlasSwings;

// After StartGame: runs the first frame and keeps what the flights need,
// with the aiming states of swinging frames 1 .. swingFrames + 1.
void AtlasPrepare(uint32_t swingFrames);

// The aiming state before each swinging frame 1 .. count, from atStart.
std::vector<AimState> SwingStates(const AimState& atStart, uint32_t count);

// The shots of swinging frames first .. first + count - 1, k ascending, then
// power ascending; not flown yet.
std::vector<Shot> ShotsOf(const std::vector<AimState>& states, uint32_t first, uint32_t count);

// Flies s through BackBuffer, which holds ChannelFrame and is left so.
void FlyShot(Shot& s);

// The pixels the ball of s is drawn on, step by step, up to the one that
// stops it (those off the screen too), as column, row pairs.
std::vector<int16_t> FlightPath(const Shot& s);

// The table's first line and one shot's line, each with its line end.
extern const char* const CsvHeader;
std::string CsvRow(const Shot& s);
