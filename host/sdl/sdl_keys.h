// sdl_keys.h - the window's keys as the PC's keyboard and BIOS saw them.
//
// Part of the window backend, without its video: each host key event becomes
// the signals a US keyboard sent to port 60h and the strokes the BIOS stored.
// The functions only compute; the backend delivers what they return:
//
//   HostKeys keys{};                                  // nothing held
//   KeySignals out;
//   const KeyOutcome o = HostKeyDown(keys, code, mod, atNs, out);
//   if (o.command == KeyCommandFullscreen) ...        // Alt+Enter, for the window
//   DeliverKeySignals(out);                           // to the keyboard (backend.h)
//   HostKeyUp(keys, code, out); TypematicRepeats(keys, now, mod, out);
#pragma once

#include <SDL_keyboard.h>
#include <SDL_scancode.h>

#include <cstdint>

#include "host/keynames.h"

// What a key means to the window rather than to the game: Alt+Enter, Ctrl+F5
// and Ctrl+Alt+F5 (or Ctrl+Shift+F5). The game sees neither the press nor the
// release of Enter or F5; the modifiers reach it as they always do.
enum KeyCommand : uint8_t {
    KeyCommandNone,
    KeyCommandFullscreen,
    KeyCommandScreenshot,
    KeyCommandGifRecording,
    KeyCommandScaling  // Ctrl+F11: whole factors or the largest picture
};

// The name of the capture key F5 pressed with these modifiers, as the user
// pressed it ("Ctrl+Shift+F5"), for the messages that answer it.
const char* CaptureKeyName(uint16_t mod);

struct KeyOutcome {
    KeyCommand command;
    bool typed;  // a stroke joined the BIOS buffer (for the latency figures)
};

// The keyboard's typematic repeat as the BIOS sets it up: 500 ms, 10.9 per second.
constexpr int64_t TypematicDelayNs = 500000000;
constexpr int64_t TypematicPeriodNs = int64_t(1e9 / 10.9);

// The host keys held, as the PC's keyboard knows them. Zero is nothing held.
struct HostKeys {
    bool down[SDL_NUM_SCANCODES];
    bool swallowed[SDL_NUM_SCANCODES];  // Alt+Enter: its release goes nowhere either
    bool breakDown;                     // Pause went down with Ctrl: it was Ctrl-Break
    SDL_Scancode repeating;             // the key the keyboard repeats; UNKNOWN for none
    int64_t nextRepeatNs;
};

// The character code the BIOS stores for the key with these modifiers (SDL's
// KMOD_ masks); -1 when it stores no stroke, 0 for an extended stroke.
int StrokeChar(SDL_Scancode code, uint16_t mod);
// The key's make code (scan code set 1); 0 for a key the keyboard does not have.
uint8_t MakeCode(SDL_Scancode code);

// A key went down at atNs (not a repeat of the host's own). Appends its signals to out.
KeyOutcome HostKeyDown(HostKeys& keys, SDL_Scancode code, uint16_t mod, int64_t atNs, KeySignals& out);
// A key came up.
void HostKeyUp(HostKeys& keys, SDL_Scancode code, KeySignals& out);
// The window lost the keyboard: every key held comes up.
void ReleaseAllKeys(HostKeys& keys, KeySignals& out);

// Whether the held key repeats at now; moves next on by a period. The
// keyboard repeats at its own pace, but a host that kept us from looking (a
// stopped process, a slow switch to full screen) gets one repeat, not every
// one it missed at once.
bool TypematicDue(int64_t& nextNs, int64_t now);
// The held key's repeats due at now, typed with the modifiers mod.
void TypematicRepeats(HostKeys& keys, int64_t now, uint16_t mod, KeySignals& out);
