// gamepad.h - a gamepad's buttons as the game's keys, the same rule in the
// window (SDL's game controllers) and in the page (the Gamepad API).
//
// Every face button, shoulder button and trigger is one Space key: held while
// any of them is held, so a press fixes the angle and the next one fires, and
// a button held down repeats as a held Space does. Back (Select, View, Share)
// is Escape: it ends the game. The other controls do nothing. What reaches the
// game is the PC's key events, so a recording of a game played with a pad
// holds nothing new and replays anywhere:
//
//   GamepadKeys pad{};
//   uint16_t level[PadControlCount] = {};        // 0 .. PadFull, of every pad at once
//   level[PadA] = PadFull;
//   GamepadChanged(pad, level, keys, atNs, out); // +space (HostKeyDown)
//   level[PadA] = 0;
//   GamepadChanged(pad, level, keys, atNs, out); // -space
//   GamepadRelease(pad, keys, out);              // every pad went away
#pragma once

#include <cstdint>

#include "host/keynames.h"
#include "host/pckeys.h"

// The controls in the order of the Gamepad API's standard mapping (its button
// indexes), which names the same controls as SDL's game controllers.
enum PadControl : uint8_t {
    PadA,
    PadB,
    PadX,
    PadY,
    PadLeftShoulder,
    PadRightShoulder,
    PadLeftTrigger,
    PadRightTrigger,
    PadBack,
    PadStart,
    PadLeftStick,
    PadRightStick,
    PadUp,
    PadDown,
    PadLeft,
    PadRight,
    PadGuide,
    PadControlCount
};

// How far a control is pressed: 0 to PadFull. Buttons are 0 or PadFull; a
// trigger counts as held from half way down.
constexpr uint16_t PadFull = 1000;

enum PadRole : uint8_t { PadNothing, PadFires, PadEnds };
PadRole GamepadRole(PadControl control);
bool GamepadHeld(PadControl control, uint16_t level);

// The pads' keys as the keyboard has them.
struct GamepadKeys {
    bool fire;  // Space is down for a pad
    bool end;   // Escape is down for a pad
};

// The controls now (the highest level of each over all pads); the keys that
// went down or up join out, through the PC's keys.
void GamepadChanged(GamepadKeys& pad, const uint16_t level[PadControlCount], HostKeys& keys, int64_t atNs,
                    KeySignals& out);
// The pads are gone: what they held comes up.
void GamepadRelease(GamepadKeys& pad, HostKeys& keys, KeySignals& out);
