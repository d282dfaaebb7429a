// pckeys.h - a host's keys as the PC's keyboard and BIOS saw them.
//
// Every host names a key by its place on a US keyboard of a PC: PcKey, its
// make code (scan code set 1), PcExtendedKey added for a key sent with the
// E0 prefix, and PcKeyPause for Pause. A backend maps its own codes to these
// (host/sdl/sdl_keys.h, host/web/web_keys.h) and its modifiers to PcMods;
// what the keys send, which stroke the BIOS stores, the typematic repeat and
// the window's own commands are computed here, for every host alike:
//
//   HostKeys keys{};                                  // nothing held
//   KeySignals out;
//   const KeyOutcome o = HostKeyDown(keys, 0x1E, ModShift, atNs, out);   // 1Eh, 'A'
//   if (o.command == KeyCommandFullscreen) ...        // Alt+Enter, for the host
//   HostKeyUp(keys, 0x1E, out); TypematicRepeats(keys, now, mods, out);
//   RunQueueSignals(out);                             // to the frame's delivery (run.h)
#pragma once

#include <cstdint>

#include "host/keynames.h"

// A key of the PC's keyboard: its make code, plus PcExtendedKey when the E0
// prefix comes first. Zero is no key.
using PcKey = uint16_t;
constexpr PcKey PcExtendedKey = 0x100;
constexpr PcKey PcKeyPause = 0x245;  // sends a sequence of its own, E1 first
constexpr int PcKeyCount = 0x300;
constexpr PcKey PcKeyNone = 0;
constexpr PcKey PcKeyEscape = 0x01;
constexpr PcKey PcKeyEnter = 0x1C;
constexpr PcKey PcKeySpace = 0x39;
constexpr PcKey PcKeyF5 = 0x3F;
constexpr PcKey PcKeyF11 = 0x57;
constexpr PcKey PcKeyF6 = 0x40;
constexpr PcKey PcKeyPad5 = 0x4C;
constexpr PcKey PcKeyPadEnter = PcExtendedKey | 0x1C;
constexpr PcKey PcKeyPrintScreen = PcExtendedKey | 0x37;

// The modifiers and locks that decide a stroke; the page sends these bits as they are.
enum PcMod : uint16_t { ModShift = 1, ModCtrl = 2, ModAlt = 4, ModCaps = 8, ModNum = 16 };

// What a key means to the host rather than to the game: Alt+Enter, Ctrl+F5
// and Ctrl+Alt+F5 (or Ctrl+Shift+F5), Ctrl+F6 (study mode on or off), Ctrl+F11.
// The game sees neither the press nor the release of Enter, F5, F6 or F11;
// the modifiers reach it as they always do.
enum KeyCommand : uint8_t {
    KeyCommandNone,
    KeyCommandFullscreen,
    KeyCommandScreenshot,
    KeyCommandGifRecording,
    KeyCommandStudy,
    KeyCommandScaling  // Ctrl+F11: whole factors or the largest picture
};

// The name of the capture key F5 pressed with these modifiers, as the user
// pressed it ("Ctrl+Shift+F5"), for the messages that answer it.
const char* CaptureKeyName(uint16_t mods);

struct KeyOutcome {
    KeyCommand command;
    bool typed;  // a stroke joined the BIOS buffer (for the latency figures)
};

// The keyboard's typematic repeat as the BIOS sets it up: 500 ms, 10.9 per second.
constexpr int64_t TypematicDelayNs = 500000000;
constexpr int64_t TypematicPeriodNs = int64_t(1e9 / 10.9);

// The keys held, as the PC's keyboard knows them. Zero is nothing held.
struct HostKeys {
    bool down[PcKeyCount];
    bool swallowed[PcKeyCount];  // Alt+Enter: its release goes nowhere either
    bool breakDown;              // Pause went down with Ctrl: it was Ctrl-Break
    PcKey repeating;             // the key the keyboard repeats; PcKeyNone for none
    int64_t nextRepeatNs;
};

// Whether the PC's keyboard has the key.
bool PcKeyKnown(PcKey key);
// The character code the BIOS stores for the key with these modifiers (PcMod
// bits); -1 when it stores no stroke, 0 for an extended stroke.
int StrokeChar(PcKey key, uint16_t mods);
// The key's make code (scan code set 1); 0 for a key the keyboard does not have.
uint8_t MakeCode(PcKey key);

// A key went down at atNs (not a repeat of the host's own). Appends its signals to out.
KeyOutcome HostKeyDown(HostKeys& keys, PcKey key, uint16_t mods, int64_t atNs, KeySignals& out);
// A key came up.
void HostKeyUp(HostKeys& keys, PcKey key, KeySignals& out);
// The host lost the keyboard: every key held comes up.
void ReleaseAllKeys(HostKeys& keys, KeySignals& out);

// Whether the held key repeats at now; moves next on by a period. The
// keyboard repeats at its own pace, but a host that kept us from looking (a
// stopped process, a slow switch to full screen) gets one repeat, not every
// one it missed at once.
bool TypematicDue(int64_t& nextNs, int64_t now);
// The held key's repeats due at now, typed with the modifiers mods.
void TypematicRepeats(HostKeys& keys, int64_t now, uint16_t mods, KeySignals& out);
