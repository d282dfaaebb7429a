// aim.h - the swinging needle: angle, then power, then the shot.
//
//   if (Particles[Ball].stopped) AimAndLaunch();  // once a frame between shots
#pragma once

#include <cstdint>

#include "arith/real48.h"

extern Real48 Angle;          // degrees, 0 to the right, positive upwards
extern Real48 Power;          // the needle's length; launch speed is Power / 5
extern uint8_t SwingCounter;  // phase of the angle swing, 256ths of a period
extern int8_t PowerStep;      // +1 or -1 per frame
extern bool AngleLocked;
extern bool PowerLocked;

// The launch point, where the needle is fixed and the ball starts.
constexpr int16_t LaunchX = 5;
constexpr int16_t LaunchY = 164;
constexpr uint8_t BallColour = 4;
// 0.0981 to 64 bits; stored as its Real48.
constexpr Extended BallGravity = ExtendedConstant(0xC8E8A71DE69AD42C, -4);

// One frame of aiming: swings the angle until a key fixes it, then the power
// until a key fixes that and fires the ball; draws the needle every time.
void AimAndLaunch();
