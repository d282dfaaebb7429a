// sdl_keys.h - SDL's keys and modifiers as the PC's (host/pckeys.h).
//
// Part of the window backend, without its video: SDL names a key by its
// place on the keyboard, and each place is one of the PC's keys; what the
// keys then send is the PC keyboard's, shared with every host:
//
//   HostKeys keys{};
//   KeySignals out;
//   const KeyOutcome o = SdlKeyDown(keys, e.keysym.scancode, e.keysym.mod, atNs, out);
//   SdlKeyUp(keys, code, out); TypematicRepeats(keys, now, SdlMods(SDL_GetModState()), out);
#pragma once

#include <SDL_keyboard.h>
#include <SDL_scancode.h>

#include <cstdint>

#include "host/pckeys.h"

// The PC's key at SDL's code; PcKeyNone for a key the PC had not.
PcKey SdlPcKey(SDL_Scancode code);
// SDL's KMOD_ masks as PcMod bits.
uint16_t SdlMods(uint16_t kmod);

// HostKeyDown and HostKeyUp for SDL's codes and modifiers.
KeyOutcome SdlKeyDown(HostKeys& keys, SDL_Scancode code, uint16_t kmod, int64_t atNs, KeySignals& out);
void SdlKeyUp(HostKeys& keys, SDL_Scancode code, KeySignals& out);
