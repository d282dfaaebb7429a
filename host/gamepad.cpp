// gamepad.cpp - gamepad controls as Space and Escape (gamepad.h).
#include "host/gamepad.h"

// Reduces the levels of a pad's controls to two keys, Space and Escape. GamepadChanged combines
// the held controls by role, and Follow passes on a change only when a key's state differs from
// the one kept in GamepadKeys, so a second button pressed while the first is held sends nothing.
PadRole GamepadRole(PadControl control) {
    switch (control) {
        case PadA:
        case PadB:
        case PadX:
        case PadY:
        case PadLeftShoulder:
        case PadRightShoulder:
        case PadLeftTrigger:
        case PadRightTrigger:
            return PadFires;
        case PadBack:
            return PadEnds;
        default:
            return PadNothing;
    }
}

bool GamepadHeld(PadControl control, uint16_t level) {
    // A trigger at 500 is held, at 499 it is not.
    if (control == PadLeftTrigger || control == PadRightTrigger) return level >= PadFull / 2;
    return level > 0;
}

// One of the pads' keys goes to held.
static void Follow(bool& down, bool held, PcKey code, HostKeys& keys, int64_t atNs, KeySignals& out) {
    if (held == down) return;
    down = held;
    if (held)
        HostKeyDown(keys, code, 0, atNs, out);
    else
        HostKeyUp(keys, code, out);
}

void GamepadChanged(GamepadKeys& pad, const uint16_t level[PadControlCount], HostKeys& keys, int64_t atNs,
                    KeySignals& out) {
    bool fire = false, end = false;
    for (int c = 0; c < PadControlCount; c++) {
        if (!GamepadHeld(PadControl(c), level[c])) continue;
        const PadRole role = GamepadRole(PadControl(c));
        fire = fire || role == PadFires;
        end = end || role == PadEnds;
    }
    Follow(pad.fire, fire, PcKeySpace, keys, atNs, out);
    Follow(pad.end, end, PcKeyEscape, keys, atNs, out);
}

void GamepadRelease(GamepadKeys& pad, HostKeys& keys, KeySignals& out) {
    const uint16_t none[PadControlCount] = {};
    // All levels at zero can only release keys, and a release takes no time, so 0 serves as atNs.
    GamepadChanged(pad, none, keys, 0, out);
}
