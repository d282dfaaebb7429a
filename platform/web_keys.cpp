// web_keys.cpp - KeyboardEvent.code to scan codes and BIOS strokes.
#include "platform/web_keys.h"

#include <cstring>
#include <initializer_list>

#include "platform/backend.h"
#include "platform/scancodes.h"

// A US keyboard, as the BIOS of a PC knew it; the window's table, by the
// names a page gets for the keys.
static const WebKeyInfo WebKeys[] = {
    {"Escape", 0x01, 0, 27, 27},
    {"Digit1", 0x02, 0, '1', '!'},
    {"Digit2", 0x03, 0, '2', '@'},
    {"Digit3", 0x04, 0, '3', '#'},
    {"Digit4", 0x05, 0, '4', '$'},
    {"Digit5", 0x06, 0, '5', '%'},
    {"Digit6", 0x07, 0, '6', '^'},
    {"Digit7", 0x08, 0, '7', '&'},
    {"Digit8", 0x09, 0, '8', '*'},
    {"Digit9", 0x0A, 0, '9', '('},
    {"Digit0", 0x0B, 0, '0', ')'},
    {"Minus", 0x0C, 0, '-', '_'},
    {"Equal", 0x0D, 0, '=', '+'},
    {"Backspace", 0x0E, 0, 8, 8},
    {"Tab", 0x0F, 0, 9, 0},
    {"KeyQ", 0x10, WebKeyLetter, 'q', 'Q'},
    {"KeyW", 0x11, WebKeyLetter, 'w', 'W'},
    {"KeyE", 0x12, WebKeyLetter, 'e', 'E'},
    {"KeyR", 0x13, WebKeyLetter, 'r', 'R'},
    {"KeyT", 0x14, WebKeyLetter, 't', 'T'},
    {"KeyY", 0x15, WebKeyLetter, 'y', 'Y'},
    {"KeyU", 0x16, WebKeyLetter, 'u', 'U'},
    {"KeyI", 0x17, WebKeyLetter, 'i', 'I'},
    {"KeyO", 0x18, WebKeyLetter, 'o', 'O'},
    {"KeyP", 0x19, WebKeyLetter, 'p', 'P'},
    {"BracketLeft", 0x1A, 0, '[', '{'},
    {"BracketRight", 0x1B, 0, ']', '}'},
    {"Enter", 0x1C, 0, 13, 13},
    {"ControlLeft", ScanCtrl, WebKeyNoStroke, 0, 0},
    {"KeyA", 0x1E, WebKeyLetter, 'a', 'A'},
    {"KeyS", 0x1F, WebKeyLetter, 's', 'S'},
    {"KeyD", 0x20, WebKeyLetter, 'd', 'D'},
    {"KeyF", 0x21, WebKeyLetter, 'f', 'F'},
    {"KeyG", 0x22, WebKeyLetter, 'g', 'G'},
    {"KeyH", 0x23, WebKeyLetter, 'h', 'H'},
    {"KeyJ", 0x24, WebKeyLetter, 'j', 'J'},
    {"KeyK", 0x25, WebKeyLetter, 'k', 'K'},
    {"KeyL", 0x26, WebKeyLetter, 'l', 'L'},
    {"Semicolon", 0x27, 0, ';', ':'},
    {"Quote", 0x28, 0, '\'', '"'},
    {"Backquote", 0x29, 0, '`', '~'},
    {"ShiftLeft", ScanLeftShift, WebKeyNoStroke, 0, 0},
    {"Backslash", 0x2B, 0, '\\', '|'},
    {"KeyZ", 0x2C, WebKeyLetter, 'z', 'Z'},
    {"KeyX", 0x2D, WebKeyLetter, 'x', 'X'},
    {"KeyC", 0x2E, WebKeyLetter, 'c', 'C'},
    {"KeyV", 0x2F, WebKeyLetter, 'v', 'V'},
    {"KeyB", 0x30, WebKeyLetter, 'b', 'B'},
    {"KeyN", 0x31, WebKeyLetter, 'n', 'N'},
    {"KeyM", 0x32, WebKeyLetter, 'm', 'M'},
    {"Comma", 0x33, 0, ',', '<'},
    {"Period", 0x34, 0, '.', '>'},
    {"Slash", 0x35, 0, '/', '?'},
    {"ShiftRight", ScanRightShift, WebKeyNoStroke, 0, 0},
    {"NumpadMultiply", 0x37, 0, '*', '*'},
    {"AltLeft", ScanAlt, WebKeyNoStroke, 0, 0},
    {"Space", ScanSpace, 0, ' ', ' '},
    {"CapsLock", ScanCapsLock, WebKeyNoStroke, 0, 0},
    {"F1", 0x3B, 0, 0, 0},
    {"F2", 0x3C, 0, 0, 0},
    {"F3", 0x3D, 0, 0, 0},
    {"F4", 0x3E, 0, 0, 0},
    {"F5", 0x3F, 0, 0, 0},
    {"F6", 0x40, 0, 0, 0},
    {"F7", 0x41, 0, 0, 0},
    {"F8", 0x42, 0, 0, 0},
    {"F9", 0x43, 0, 0, 0},
    {"F10", 0x44, 0, 0, 0},
    {"NumLock", ScanNumLock, WebKeyNoStroke, 0, 0},
    {"ScrollLock", ScanScrollLock, WebKeyNoStroke, 0, 0},
    {"Numpad7", 0x47, WebKeyPad, '7', '7'},
    {"Numpad8", 0x48, WebKeyPad, '8', '8'},
    {"Numpad9", 0x49, WebKeyPad, '9', '9'},
    {"NumpadSubtract", 0x4A, 0, '-', '-'},
    {"Numpad4", 0x4B, WebKeyPad, '4', '4'},
    {"Numpad5", 0x4C, WebKeyPad, '5', '5'},
    {"Numpad6", 0x4D, WebKeyPad, '6', '6'},
    {"NumpadAdd", 0x4E, 0, '+', '+'},
    {"Numpad1", 0x4F, WebKeyPad, '1', '1'},
    {"Numpad2", 0x50, WebKeyPad, '2', '2'},
    {"Numpad3", 0x51, WebKeyPad, '3', '3'},
    {"Numpad0", 0x52, WebKeyPad, '0', '0'},
    {"NumpadDecimal", 0x53, WebKeyPad, '.', '.'},
    {"IntlBackslash", 0x56, 0, '\\', '|'},
    {"F11", 0x57, 0, 0, 0},
    {"F12", 0x58, 0, 0, 0},
    {"NumpadEqual", 0x59, 0, '=', '='},
    {"F13", 0x64, WebKeyNoStroke, 0, 0},
    {"F14", 0x65, WebKeyNoStroke, 0, 0},
    {"F15", 0x66, WebKeyNoStroke, 0, 0},
    {"F16", 0x67, WebKeyNoStroke, 0, 0},
    {"F17", 0x68, WebKeyNoStroke, 0, 0},
    {"F18", 0x69, WebKeyNoStroke, 0, 0},
    {"F19", 0x6A, WebKeyNoStroke, 0, 0},
    {"F20", 0x6B, WebKeyNoStroke, 0, 0},
    {"F21", 0x6C, WebKeyNoStroke, 0, 0},
    {"F22", 0x6D, WebKeyNoStroke, 0, 0},
    {"F23", 0x6E, WebKeyNoStroke, 0, 0},
    {"KanaMode", 0x70, WebKeyNoStroke, 0, 0},
    {"IntlRo", 0x73, WebKeyNoStroke, 0, 0},
    {"F24", 0x76, WebKeyNoStroke, 0, 0},
    {"Convert", 0x79, WebKeyNoStroke, 0, 0},
    {"NonConvert", 0x7B, WebKeyNoStroke, 0, 0},
    {"IntlYen", 0x7D, WebKeyNoStroke, 0, 0},
    // The keys of the enhanced keyboard, with the E0 prefix.
    {"MediaTrackPrevious", 0x10, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"MediaTrackNext", 0x19, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"NumpadEnter", 0x1C, WebKeyExtended, 13, 13},
    {"ControlRight", ScanCtrl, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"AudioVolumeMute", 0x20, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"LaunchApp2", 0x21, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"MediaPlayPause", 0x22, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"MediaStop", 0x24, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"AudioVolumeDown", 0x2E, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"AudioVolumeUp", 0x30, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"BrowserHome", 0x32, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"NumpadDivide", 0x35, WebKeyExtended, '/', '/'},
    {"PrintScreen", 0x37, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"AltRight", ScanAlt, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"Pause", ScanNumLock, WebKeyNoStroke | WebKeyNoRepeat, 0, 0},
    {"Home", 0x47, WebKeyExtended, 0, 0},
    {"ArrowUp", 0x48, WebKeyExtended, 0, 0},
    {"PageUp", 0x49, WebKeyExtended, 0, 0},
    {"ArrowLeft", 0x4B, WebKeyExtended, 0, 0},
    {"ArrowRight", 0x4D, WebKeyExtended, 0, 0},
    {"End", 0x4F, WebKeyExtended, 0, 0},
    {"ArrowDown", 0x50, WebKeyExtended, 0, 0},
    {"PageDown", 0x51, WebKeyExtended, 0, 0},
    {"Insert", 0x52, WebKeyExtended, 0, 0},
    {"Delete", 0x53, WebKeyExtended, 0, 0},
    {"MetaLeft", 0x5B, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"OSLeft", 0x5B, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"MetaRight", 0x5C, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"OSRight", 0x5C, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"ContextMenu", 0x5D, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"Power", 0x5E, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"Sleep", 0x5F, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"BrowserSearch", 0x65, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"BrowserFavorites", 0x66, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"BrowserRefresh", 0x67, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"BrowserStop", 0x68, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"BrowserForward", 0x69, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"BrowserBack", 0x6A, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"LaunchApp1", 0x6B, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"LaunchMail", 0x6C, WebKeyExtended | WebKeyNoStroke, 0, 0},
    {"MediaSelect", 0x6D, WebKeyExtended | WebKeyNoStroke, 0, 0},
};

// Names match exactly, case included. The pointer returned leads into the static WebKeys table, so
// one name always gives the same address; the list of held keys and the repeat logic compare keys
// by that address alone.
const WebKeyInfo* FindWebKey(const char* code) {
    if (code == nullptr) return nullptr;
    for (const WebKeyInfo& k : WebKeys)
        if (std::strcmp(k.code, code) == 0) return &k;
    return nullptr;
}

// What Ctrl with a key that is not a letter types.
struct CtrlCode {
    // Compared with the key's unshifted character, so Shift makes no difference to the match.
    char normal;
    uint8_t ch;
};
// Looked up by character and not by key, so both Enter keys (13) give 10, and both the minus of
// the main block and that of the number pad give 1Fh. A result of 0, as for '2', is still a
// stroke, stored with character code 0.
static const CtrlCode CtrlCodes[] = {
    {'[', 0x1B}, {'\\', 0x1C}, {']', 0x1D}, {'6', 0x1E}, {'-', 0x1F},
    {'2', 0},    {13, 10},     {8, 0x7F},   {27, 27},    {' ', ' '},
};

// The order of the tests decides which modifier wins: cursor use of the number pad first, then
// Alt, then Ctrl, and only then the plain or shifted character. 0 and -1 differ: 0 is a stroke
// with no character, -1 is no stroke at all.
int WebStrokeChar(const WebKeyInfo& key, unsigned modifiers) {
    if (key.flags & WebKeyNoStroke) return -1;
    const bool shift = modifiers & WebShift;
    char c = shift ? key.shifted : key.normal;
    // Shift undoes Caps Lock: for KeyA, Caps Lock alone gives 'A', and with Shift it gives 'a'
    // again. Keys without WebKeyLetter ignore Caps Lock, so Digit1 stays '1'.
    if ((key.flags & WebKeyLetter) && (modifiers & WebCapsLock)) c = shift ? key.normal : key.shifted;
    if (key.flags & WebKeyPad) {
        // Num Lock and Shift cancel each other: either one alone gives digits, both or neither
        // give the cursor keys.
        const bool digits = ((modifiers & WebNumLock) != 0) != shift;
        if (!digits) return key.make == 0x4C ? -1 : 0;  // cursor keys; the centre types nothing
        c = key.normal;
    }
    // Tested before Ctrl, so Ctrl and Alt together also give 0.
    if (modifiers & WebAlt) return 0;  // Alt combinations are extended strokes
    if (modifiers & WebCtrl) {
        // Keeps the low five bits: 'c' is 63h and gives 3. It starts from the unshifted letter, so
        // Shift and Caps Lock change nothing.
        if (key.flags & WebKeyLetter) return key.normal & 0x1F;
        for (const CtrlCode& k : CtrlCodes)
            if (k.normal == key.normal) return k.ch;
        // F1 or Home has c == 0 and returns 0; Digit1 is in neither group and returns -1.
        return c == 0 ? 0 : -1;  // extended keys keep their stroke; the rest type nothing
    }
    // The cast keeps the result within 0 to 255, so that no character can be taken for the -1 of
    // no stroke.
    return uint8_t(c);
}

// The prefix goes as a separate byte without a stroke, so an extended key stores at most one. A
// negative ch still sends the scan code, with the stroke flag false.
static void SendMake(const WebKeyInfo& key, int ch) {
    if (key.flags & WebKeyExtended) KeyboardPress(ScanExtended, 0, false);
    KeyboardPress(key.make, ch < 0 ? 0 : uint8_t(ch), ch >= 0);
}

// The prefix is the same byte for make and break, hence KeyboardPress even here; only the key's
// own code goes through KeyboardRelease.
static void SendBreak(const WebKeyInfo& key) {
    if (key.flags & WebKeyExtended) KeyboardPress(ScanExtended, 0, false);
    KeyboardRelease(key.make);
}

// A null key gives -1, because the slots below downCount hold only keys that were found.
static int DownIndex(const WebKeyboard& k, const WebKeyInfo* key) {
    for (int i = 0; i < k.downCount; i++)
        if (k.down[i] == key) return i;
    return -1;
}

static bool IsKey(const WebKeyInfo* key, const char* code) { return std::strcmp(key->code, code) == 0; }

// The modifiers are stored even when the key itself is then ignored, since later repeats use them.
void WebKeyDown(WebKeyboard& k, const char* code, unsigned modifiers, int64_t nowNs) {
    k.modifiers = modifiers;
    const WebKeyInfo* key = FindWebKey(code);
    // Ignored are unknown names, keys already down and a key beyond the sixteenth, which would
    // overrun the array. A key refused here is not in the list, so its release is ignored as well.
    if (key == nullptr || DownIndex(k, key) >= 0 || k.downCount == WebMaxKeysDown) return;
    k.down[k.downCount++] = key;
    // The latest key takes over the repeat, Shift and Ctrl included; Pause ends it.
    k.repeating = (key->flags & WebKeyNoRepeat) ? nullptr : key;
    k.nextRepeatNs = nowNs + WebTypematicDelayNs;
    if (IsKey(key, "Pause")) {
        // Remembered for the release, when Ctrl may already be up.
        k.breakDown = modifiers & WebCtrl;
        if (k.breakDown) {
            KeyboardPress(ScanExtended, 0, false);
            KeyboardPress(ScanScrollLock, 0, false);
            KeyboardCtrlBreak();
        } else {
            // Pause sends its make and break at once, and nothing when released.
            for (uint8_t b : {ScanPause, ScanCtrl, ScanNumLock, ScanPause}) KeyboardPress(b, 0, false);
            // These breaks follow the second ScanPause and complete the sequence.
            KeyboardRelease(ScanCtrl);
            KeyboardRelease(ScanNumLock);
        }
        // Going on to SendMake would send Pause's table code, which is that of Num Lock.
        return;
    }
    if (IsKey(key, "PrintScreen")) {
        KeyboardPress(ScanExtended, 0, false);  // the enhanced keyboard's fake shift comes first
        // Only the first press sends this shift; repeats go straight to SendMake.
        KeyboardPress(ScanLeftShift, 0, false);
    }
    SendMake(*key, WebStrokeChar(*key, modifiers));
}

// The index must be that of a held key.
static void KeyComesUp(WebKeyboard& k, int index) {
    const WebKeyInfo* key = k.down[index];
    // The last key fills the gap, so the list keeps no order. The key was read first because its
    // slot is overwritten here.
    k.down[index] = k.down[--k.downCount];
    // Releasing another key leaves the repeat running, and an older key still held does not take
    // it over.
    if (k.repeating == key) k.repeating = nullptr;
    if (IsKey(key, "Pause")) {
        if (k.breakDown) {
            KeyboardPress(ScanExtended, 0, false);
            KeyboardRelease(ScanScrollLock);
        }
        // A plain Pause already sent its breaks when it went down.
        return;
    }
    SendBreak(*key);
    // The fake shift is released after the key, the reverse of the press.
    if (IsKey(key, "PrintScreen")) {
        KeyboardPress(ScanExtended, 0, false);
        KeyboardRelease(ScanLeftShift);
    }
}

// A release without a recorded press sends nothing but still updates the modifiers.
void WebKeyUp(WebKeyboard& k, const char* code, unsigned modifiers) {
    k.modifiers = modifiers;
    const int index = DownIndex(k, FindWebKey(code));
    if (index >= 0) KeyComesUp(k, index);
}

void WebKeyRepeats(WebKeyboard& k, int64_t nowNs) {
    // Catches up on every repeat due: a call 700 ms after the press sends three, for about 500,
    // 592 and 683 ms.
    while (k.repeating && nowNs >= k.nextRepeatNs) {
        // Uses the present modifiers, so a held letter changes case once Shift is released.
        SendMake(*k.repeating, WebStrokeChar(*k.repeating, k.modifiers));
        // Counted from the due time and not from nowNs, so late calls do not slow the rate.
        k.nextRepeatNs += WebTypematicPeriodNs;
    }
}

// Sends the breaks for the keys still held, last slot first; each call shortens the list by one,
// which ends the loop.
void WebReleaseAllKeys(WebKeyboard& k) {
    while (k.downCount > 0) KeyComesUp(k, k.downCount - 1);
    k.repeating = nullptr;
}
