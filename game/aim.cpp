// aim.cpp - aiming and launching the ball.
#include "game/aim.h"

Real48 Angle;
Real48 Power;
uint8_t SwingCounter;
int8_t PowerStep;
bool AngleLocked;
bool PowerLocked;
