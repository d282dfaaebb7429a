// sdl_pads.h - SDL's game controllers as the window's keys, by the rule that
// the page follows too (host/gamepad.h). Part of the window backend.
//
//   PadsStart();                                   // once SDL is up; pads come as events
//   if (PadsEvent(e, keys, pad, nowNs, out)) ...   // a pad's event: its signals are in out
//   if (PadsOpen()) ...                            // SDL must pump every frame for them
//   PadsStop();
#pragma once

#include <SDL.h>

#include <cstdint>

#include "host/gamepad.h"

void PadsStart();
bool PadsOpen();
// Takes the controller events (a pad added or removed, a button, a trigger);
// false for any other event.
bool PadsEvent(const SDL_Event& e, HostKeys& keys, GamepadKeys& pad, int64_t atNs, KeySignals& out);
// Every control's level now, the highest over all pads.
void PadsLevels(uint16_t level[PadControlCount]);
void PadsStop();
