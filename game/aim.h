// aim.h - the swinging needle: angle, then power, then the shot.
#pragma once

#include <cstdint>

#include "game/real48.h"

extern Real48 Angle;           // degrees, 0 to the right, positive upwards
extern Real48 Power;           // the needle's length; launch speed is Power / 5
extern uint8_t SwingCounter;   // phase of the angle swing, 256ths of a period
extern int8_t PowerStep;       // +1 or -1 per frame
extern bool AngleLocked;
extern bool PowerLocked;
