// sdl_keys.cpp - the window's keys as a US keyboard of a PC sent them.
#include "host/sdl/sdl_keys.h"

#include "platform/backend.h"
#include "platform/scancodes.h"

namespace {

// Turns SDL key events into what a PC keyboard would give: make codes, releases, and strokes that
// carry a character. KeyMappings is spread once into Table, which Key reads. HostKeyDown takes out
// the host's own chords first, then sends the make code with the character StrokeChar finds for
// the modifiers; HostKeyUp sends the matching release. What is held, swallowed and repeating lives
// in the caller's HostKeys, so a press, its repeats and its release must be given the same one.
// TypematicRepeats has to be called over and over with the time, as held keys repeat from there.
enum KeyFlag : uint8_t {
    KeyExtended = 1,  // sent with the E0 prefix
    KeyNoStroke = 2,  // shift keys, locks and the like: a scan code, nothing typed
    KeyLetter = 4,    // Caps Lock swaps its cases
    KeyPad = 8,       // a digit with Num Lock (or Shift), else a cursor key
    // Pause alone has it. Pressing such a key also ends the repeat of the key held before it.
    KeyNoRepeat = 16,
};

// Two SDL codes may share a make code: both SDL_SCANCODE_BACKSLASH and SDL_SCANCODE_NONUSHASH send
// 0x2B. What is held is therefore kept by SDL code, not by make code.
struct KeyInfo {
    uint8_t make;  // scan code set 1; 0 for a key we do not know
    uint8_t flags;
    char normal;  // character code of the stroke; 0 for an extended stroke
    // Same as normal where Shift changes nothing. Tab has 0 here, so Shift+Tab is an extended
    // stroke.
    char shifted;
};

struct KeyMapping {
    SDL_Scancode code;
    KeyInfo key;
};

// A US keyboard, as the BIOS of a PC knew it.
const KeyMapping KeyMappings[] = {
    {SDL_SCANCODE_ESCAPE, {ScanEscape, 0, 27, 27}},
    {SDL_SCANCODE_1, {0x02, 0, '1', '!'}},
    {SDL_SCANCODE_2, {0x03, 0, '2', '@'}},
    {SDL_SCANCODE_3, {0x04, 0, '3', '#'}},
    {SDL_SCANCODE_4, {0x05, 0, '4', '$'}},
    {SDL_SCANCODE_5, {0x06, 0, '5', '%'}},
    {SDL_SCANCODE_6, {0x07, 0, '6', '^'}},
    {SDL_SCANCODE_7, {0x08, 0, '7', '&'}},
    {SDL_SCANCODE_8, {0x09, 0, '8', '*'}},
    {SDL_SCANCODE_9, {0x0A, 0, '9', '('}},
    {SDL_SCANCODE_0, {0x0B, 0, '0', ')'}},
    {SDL_SCANCODE_MINUS, {0x0C, 0, '-', '_'}},
    {SDL_SCANCODE_EQUALS, {0x0D, 0, '=', '+'}},
    {SDL_SCANCODE_BACKSPACE, {0x0E, 0, 8, 8}},
    {SDL_SCANCODE_TAB, {0x0F, 0, 9, 0}},
    {SDL_SCANCODE_Q, {0x10, KeyLetter, 'q', 'Q'}},
    {SDL_SCANCODE_W, {0x11, KeyLetter, 'w', 'W'}},
    {SDL_SCANCODE_E, {0x12, KeyLetter, 'e', 'E'}},
    {SDL_SCANCODE_R, {0x13, KeyLetter, 'r', 'R'}},
    {SDL_SCANCODE_T, {0x14, KeyLetter, 't', 'T'}},
    {SDL_SCANCODE_Y, {0x15, KeyLetter, 'y', 'Y'}},
    {SDL_SCANCODE_U, {0x16, KeyLetter, 'u', 'U'}},
    {SDL_SCANCODE_I, {0x17, KeyLetter, 'i', 'I'}},
    {SDL_SCANCODE_O, {0x18, KeyLetter, 'o', 'O'}},
    {SDL_SCANCODE_P, {0x19, KeyLetter, 'p', 'P'}},
    {SDL_SCANCODE_LEFTBRACKET, {0x1A, 0, '[', '{'}},
    {SDL_SCANCODE_RIGHTBRACKET, {0x1B, 0, ']', '}'}},
    {SDL_SCANCODE_RETURN, {ScanEnter, 0, 13, 13}},
    {SDL_SCANCODE_LCTRL, {ScanCtrl, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_A, {0x1E, KeyLetter, 'a', 'A'}},
    {SDL_SCANCODE_S, {0x1F, KeyLetter, 's', 'S'}},
    {SDL_SCANCODE_D, {0x20, KeyLetter, 'd', 'D'}},
    {SDL_SCANCODE_F, {0x21, KeyLetter, 'f', 'F'}},
    {SDL_SCANCODE_G, {0x22, KeyLetter, 'g', 'G'}},
    {SDL_SCANCODE_H, {0x23, KeyLetter, 'h', 'H'}},
    {SDL_SCANCODE_J, {0x24, KeyLetter, 'j', 'J'}},
    {SDL_SCANCODE_K, {0x25, KeyLetter, 'k', 'K'}},
    {SDL_SCANCODE_L, {0x26, KeyLetter, 'l', 'L'}},
    {SDL_SCANCODE_SEMICOLON, {0x27, 0, ';', ':'}},
    {SDL_SCANCODE_APOSTROPHE, {0x28, 0, '\'', '"'}},
    {SDL_SCANCODE_GRAVE, {0x29, 0, '`', '~'}},
    {SDL_SCANCODE_LSHIFT, {ScanLeftShift, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_BACKSLASH, {0x2B, 0, '\\', '|'}},
    {SDL_SCANCODE_NONUSHASH, {0x2B, 0, '\\', '|'}},
    {SDL_SCANCODE_Z, {0x2C, KeyLetter, 'z', 'Z'}},
    {SDL_SCANCODE_X, {0x2D, KeyLetter, 'x', 'X'}},
    {SDL_SCANCODE_C, {0x2E, KeyLetter, 'c', 'C'}},
    {SDL_SCANCODE_V, {0x2F, KeyLetter, 'v', 'V'}},
    {SDL_SCANCODE_B, {0x30, KeyLetter, 'b', 'B'}},
    {SDL_SCANCODE_N, {0x31, KeyLetter, 'n', 'N'}},
    {SDL_SCANCODE_M, {0x32, KeyLetter, 'm', 'M'}},
    {SDL_SCANCODE_COMMA, {0x33, 0, ',', '<'}},
    {SDL_SCANCODE_PERIOD, {0x34, 0, '.', '>'}},
    {SDL_SCANCODE_SLASH, {0x35, 0, '/', '?'}},
    {SDL_SCANCODE_RSHIFT, {ScanRightShift, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x37, 0, '*', '*'}},
    {SDL_SCANCODE_LALT, {ScanAlt, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_SPACE, {ScanSpace, 0, ' ', ' '}},
    {SDL_SCANCODE_CAPSLOCK, {ScanCapsLock, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_F1, {0x3B, 0, 0, 0}},
    {SDL_SCANCODE_F2, {0x3C, 0, 0, 0}},
    {SDL_SCANCODE_F3, {0x3D, 0, 0, 0}},
    {SDL_SCANCODE_F4, {0x3E, 0, 0, 0}},
    {SDL_SCANCODE_F5, {0x3F, 0, 0, 0}},
    {SDL_SCANCODE_F6, {0x40, 0, 0, 0}},
    {SDL_SCANCODE_F7, {0x41, 0, 0, 0}},
    {SDL_SCANCODE_F8, {0x42, 0, 0, 0}},
    {SDL_SCANCODE_F9, {0x43, 0, 0, 0}},
    {SDL_SCANCODE_F10, {0x44, 0, 0, 0}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {ScanNumLock, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_SCROLLLOCK, {ScanScrollLock, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_KP_7, {0x47, KeyPad, '7', '7'}},
    {SDL_SCANCODE_KP_8, {0x48, KeyPad, '8', '8'}},
    {SDL_SCANCODE_KP_9, {0x49, KeyPad, '9', '9'}},
    {SDL_SCANCODE_KP_MINUS, {0x4A, 0, '-', '-'}},
    {SDL_SCANCODE_KP_4, {0x4B, KeyPad, '4', '4'}},
    {SDL_SCANCODE_KP_5, {0x4C, KeyPad, '5', '5'}},
    {SDL_SCANCODE_KP_6, {0x4D, KeyPad, '6', '6'}},
    {SDL_SCANCODE_KP_PLUS, {0x4E, 0, '+', '+'}},
    {SDL_SCANCODE_KP_1, {0x4F, KeyPad, '1', '1'}},
    {SDL_SCANCODE_KP_2, {0x50, KeyPad, '2', '2'}},
    {SDL_SCANCODE_KP_3, {0x51, KeyPad, '3', '3'}},
    {SDL_SCANCODE_KP_0, {0x52, KeyPad, '0', '0'}},
    {SDL_SCANCODE_KP_PERIOD, {0x53, KeyPad, '.', '.'}},
    {SDL_SCANCODE_SYSREQ, {0x54, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0x56, 0, '\\', '|'}},
    {SDL_SCANCODE_F11, {0x57, 0, 0, 0}},
    {SDL_SCANCODE_F12, {0x58, 0, 0, 0}},
    {SDL_SCANCODE_KP_EQUALS, {0x59, 0, '=', '='}},
    {SDL_SCANCODE_F13, {0x64, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_F14, {0x65, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_F15, {0x66, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_F16, {0x67, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_F17, {0x68, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_F18, {0x69, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_F19, {0x6A, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_F20, {0x6B, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_F21, {0x6C, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_F22, {0x6D, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_F23, {0x6E, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_INTERNATIONAL2, {0x70, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_INTERNATIONAL1, {0x73, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_F24, {0x76, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_INTERNATIONAL4, {0x79, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_INTERNATIONAL5, {0x7B, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_INTERNATIONAL3, {0x7D, KeyNoStroke, 0, 0}},
    // The keys of the enhanced keyboard, with the E0 prefix.
    {SDL_SCANCODE_AUDIOPREV, {0x10, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AUDIONEXT, {0x19, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_KP_ENTER, {ScanEnter, KeyExtended, 13, 13}},
    {SDL_SCANCODE_RCTRL, {ScanCtrl, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_MUTE, {0x20, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AUDIOMUTE, {0x20, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_CALCULATOR, {0x21, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AUDIOPLAY, {0x22, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AUDIOSTOP, {0x24, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_VOLUMEDOWN, {0x2E, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_VOLUMEUP, {0x30, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AC_HOME, {0x32, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_KP_DIVIDE, {0x35, KeyExtended, '/', '/'}},
    {SDL_SCANCODE_PRINTSCREEN, {ScanPrintScreen, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_RALT, {ScanAlt, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_PAUSE, {ScanNumLock, KeyNoStroke | KeyNoRepeat, 0, 0}},
    {SDL_SCANCODE_HOME, {0x47, KeyExtended, 0, 0}},
    {SDL_SCANCODE_UP, {0x48, KeyExtended, 0, 0}},
    {SDL_SCANCODE_PAGEUP, {0x49, KeyExtended, 0, 0}},
    {SDL_SCANCODE_LEFT, {0x4B, KeyExtended, 0, 0}},
    {SDL_SCANCODE_RIGHT, {0x4D, KeyExtended, 0, 0}},
    {SDL_SCANCODE_END, {0x4F, KeyExtended, 0, 0}},
    {SDL_SCANCODE_DOWN, {0x50, KeyExtended, 0, 0}},
    {SDL_SCANCODE_PAGEDOWN, {0x51, KeyExtended, 0, 0}},
    {SDL_SCANCODE_INSERT, {0x52, KeyExtended, 0, 0}},
    {SDL_SCANCODE_DELETE, {0x53, KeyExtended, 0, 0}},
    {SDL_SCANCODE_LGUI, {0x5B, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_RGUI, {0x5C, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_APPLICATION, {0x5D, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_POWER, {0x5E, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_SLEEP, {0x5F, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AC_SEARCH, {0x65, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AC_BOOKMARKS, {0x66, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AC_REFRESH, {0x67, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AC_STOP, {0x68, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AC_FORWARD, {0x69, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AC_BACK, {0x6A, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_COMPUTER, {0x6B, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_MAIL, {0x6C, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_MEDIASELECT, {0x6D, KeyExtended | KeyNoStroke, 0, 0}},
};

struct KeyTable {
    // False at program start, as static storage is zeroed; the first call of Key fills the table
    // and sets it.
    bool built;
    // Indexed by SDL code. A code that KeyMappings leaves out stays all zero, and its make of 0 is
    // what marks it as unknown.
    KeyInfo at[SDL_NUM_SCANCODES];
};
KeyTable Table;

// HostKeyDown and HostKeyUp ask this before they use a code as an index into the arrays of
// HostKeys.
bool KnownCode(SDL_Scancode code) { return code > SDL_SCANCODE_UNKNOWN && code < SDL_NUM_SCANCODES; }

// Gives a valid reference for whatever code comes in. One out of range gets the entry of
// SDL_SCANCODE_UNKNOWN, which has no mapping and so reads as make 0.
const KeyInfo& Key(SDL_Scancode code) {
    if (!Table.built) {
        for (const KeyMapping& m : KeyMappings) Table.at[m.code] = m.key;
        Table.built = true;
    }
    return Table.at[KnownCode(code) ? code : SDL_SCANCODE_UNKNOWN];
}

// What Ctrl with a key that is not a letter types.
struct CtrlCode {
    // Compared with KeyInfo.normal, so Shift makes no difference: Ctrl+6 and Ctrl+Shift+6 both
    // give 0x1E.
    char normal;
    uint8_t ch;
};
// Enter's 13 becomes 10 and Backspace's 8 becomes 0x7F. The 0 for '2' is a stroke with character
// 0, not a missing one. A character not listed, such as '1', types nothing with Ctrl.
const CtrlCode CtrlCodes[] = {
    {'[', 0x1B}, {'\\', 0x1C}, {']', 0x1D}, {'6', 0x1E}, {'-', 0x1F},
    {'2', 0},    {13, 10},     {8, 0x7F},   {27, 27},    {' ', ' '},
};

void Put(KeySignals& out, KeySignalKind kind, uint8_t code, uint8_t ch = 0) { out.push_back({kind, code, ch}); }

// A negative ch, StrokeChar's answer for a key that types nothing, sends the bare make code; 0 and
// up sends a stroke with the code and character in one signal.
void SendMake(KeySignals& out, const KeyInfo& key, int ch) {
    // The prefix is a signal of its own and must come right before the code it belongs to. Without
    // it the right Ctrl could not be told from the left, as both send ScanCtrl.
    if (key.flags & KeyExtended) Put(out, SignalCode, ScanExtended);
    if (ch < 0)
        Put(out, SignalCode, key.make);
    else
        Put(out, SignalStroke, key.make, uint8_t(ch));
}

// The release needs the same prefix as the make, or it would name the other key with that code.
void SendBreak(KeySignals& out, const KeyInfo& key) {
    if (key.flags & KeyExtended) Put(out, SignalCode, ScanExtended);
    Put(out, SignalRelease, key.make);
}

}  // namespace

// 0 for a key without a mapping. The prefix is not told: Enter and the keypad's Enter both give
// ScanEnter.
uint8_t MakeCode(SDL_Scancode code) { return Key(code).make; }

// Answers -1 for no stroke, 0 for an extended stroke, else the character. The tests run from the
// keypad over Alt to Ctrl, and the first that settles the matter wins.
int StrokeChar(SDL_Scancode code, uint16_t mod) {
    const KeyInfo& key = Key(code);
    if (key.make == 0 || (key.flags & KeyNoStroke)) return -1;
    const bool shift = mod & KMOD_SHIFT;
    const bool ctrl = mod & KMOD_CTRL;
    const bool alt = mod & KMOD_ALT;
    char c = shift ? key.shifted : key.normal;
    // Caps Lock and Shift cancel out: for the Q key Caps Lock alone gives 'Q', with Shift 'q'.
    // Digits and signs lack KeyLetter, so Caps Lock leaves them alone.
    if ((key.flags & KeyLetter) && (mod & KMOD_CAPS)) c = shift ? key.normal : key.shifted;
    if (key.flags & KeyPad) {
        // Shift turns Num Lock's meaning round. Keypad 7 types '7' with just one of the two on;
        // with both or neither it is Home, character 0.
        const bool digits = ((mod & KMOD_NUM) != 0) != shift;
        if (!digits) return code == SDL_SCANCODE_KP_5 ? -1 : 0;  // cursor keys; the centre types nothing
        c = key.normal;
    }
    // Tested before Ctrl, so Ctrl+Alt+C gives 0 and not 3.
    if (alt) return 0;  // Alt combinations are extended strokes
    if (ctrl) {
        // The low five bits of the small letter are its control code: 'c' is 0x63, which gives 3.
        // Shift and Caps Lock play no part, as normal is used and not c.
        if (key.flags & KeyLetter) return key.normal & 0x1F;
        for (const CtrlCode& k : CtrlCodes)
            if (k.normal == key.normal) return k.ch;
        // F1 has no character, so Ctrl+F1 stays a stroke of 0, while Ctrl+1 finds nothing in
        // CtrlCodes and gives -1.
        return c == 0 ? 0 : -1;  // extended keys keep their stroke; the rest type nothing
    }
    // Unsigned, so that no character can come out negative and be taken for the -1 of no stroke.
    return uint8_t(c);
}

// Looks at Alt and Shift alone and takes Ctrl for granted. The names follow the modifiers that
// HostKeyDown tests for F5.
const char* CaptureKeyName(uint16_t mod) {
    const bool alt = mod & KMOD_ALT, shift = mod & KMOD_SHIFT;
    if (alt && shift) return "Ctrl+Alt+Shift+F5";
    if (alt) return "Ctrl+Alt+F5";
    if (shift) return "Ctrl+Shift+F5";
    return "Ctrl+F5";
}

// Appends the signals of a press to out and tells the caller of a host command, if the press was
// one. The second field is true when a stroke was sent, not just a make code.
KeyOutcome HostKeyDown(HostKeys& keys, SDL_Scancode code, uint16_t mod, int64_t atNs, KeySignals& out) {
    if (!KnownCode(code)) return {KeyCommandNone, false};
    if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT)) {
        // Makes HostKeyUp drop the release. Otherwise the PC could see a key let go whose press it
        // was never sent.
        keys.swallowed[code] = true;
        return {KeyCommandFullscreen, false};
    }
    if (code == SDL_SCANCODE_F11 && (mod & KMOD_CTRL)) {
        keys.swallowed[code] = true;
        return {KeyCommandScaling, false};
    }
    if (code == SDL_SCANCODE_F5 && (mod & KMOD_CTRL)) {
        // Ctrl+Shift+F5 too: many desktops keep Ctrl+Alt+F5 to switch consoles.
        keys.swallowed[code] = true;
        return {(mod & (KMOD_ALT | KMOD_SHIFT)) ? KeyCommandGifRecording : KeyCommandScreenshot, false};
    }
    const KeyInfo& key = Key(code);
    // A second press without a release between, as SDL sends when the desktop repeats a held key,
    // is dropped here. TypematicRepeats does the repeating at the PC's own pace.
    if (key.make == 0 || keys.down[code]) return {KeyCommandNone, false};
    keys.down[code] = true;
    // The last key pressed takes over the repeat, shift keys included. Holding A and then pressing
    // B goes on with B alone.
    keys.repeating = (key.flags & KeyNoRepeat) ? SDL_SCANCODE_UNKNOWN : code;
    // The first repeat waits for the longer typematic delay; TypematicDue sets the later ones a
    // period apart.
    keys.nextRepeatNs = atNs + TypematicDelayNs;
    if (code == SDL_SCANCODE_PAUSE) {
        // Kept for HostKeyUp, since Ctrl may be let go before Pause and the release must still fit
        // what was pressed.
        keys.breakDown = mod & KMOD_CTRL;
        if (keys.breakDown) {
            // With Ctrl the key sends Scroll Lock's code with the prefix, followed by the break
            // signal.
            Put(out, SignalCode, ScanExtended);
            Put(out, SignalCode, ScanScrollLock);
            Put(out, SignalCtrlBreak, 0);
        } else {
            // Pause sends its make and break at once, and nothing when released.
            for (uint8_t b : {ScanPause, ScanCtrl, ScanNumLock, ScanPause}) Put(out, SignalCode, b);
            // Both releases are sent now, because HostKeyUp sends nothing for a plain Pause.
            Put(out, SignalRelease, ScanCtrl);
            Put(out, SignalRelease, ScanNumLock);
        }
        return {KeyCommandNone, false};
    }
    if (code == SDL_SCANCODE_PRINTSCREEN) {
        // The enhanced keyboard's fake shift comes first.
        Put(out, SignalCode, ScanExtended);
        // SendMake below adds the key's own prefix and code, so four codes go out in all.
        Put(out, SignalCode, ScanLeftShift);
    }
    const int ch = StrokeChar(code, mod);
    SendMake(out, key, ch);
    return {KeyCommandNone, ch >= 0};
}

void HostKeyUp(HostKeys& keys, SDL_Scancode code, KeySignals& out) {
    if (!KnownCode(code)) return;
    // Asked before down, as a swallowed chord does not mark its key as held.
    if (keys.swallowed[code]) {
        keys.swallowed[code] = false;
        return;
    }
    // A release without a press on record sends nothing, such as one that arrives after
    // ReleaseAllKeys has already let the key go.
    if (!keys.down[code]) return;
    keys.down[code] = false;
    // Letting go of any other key leaves the repeat running. Once the repeating key is up, a key
    // held from earlier does not take over again.
    if (keys.repeating == code) keys.repeating = SDL_SCANCODE_UNKNOWN;
    if (code == SDL_SCANCODE_PAUSE) {
        if (keys.breakDown) {
            Put(out, SignalCode, ScanExtended);
            Put(out, SignalRelease, ScanScrollLock);
        }
        // SendBreak must not be reached: Pause's table entry holds ScanNumLock, so it would
        // release Num Lock.
        return;
    }
    SendBreak(out, Key(code));
    // The fake shift came first at the press, so it is released last.
    if (code == SDL_SCANCODE_PRINTSCREEN) {
        Put(out, SignalCode, ScanExtended);
        Put(out, SignalRelease, ScanLeftShift);
    }
}

// Leaves nothing held, for when the releases themselves may not arrive. The releases go out in the
// order of SDL's codes, not in that of the presses.
void ReleaseAllKeys(HostKeys& keys, KeySignals& out) {
    for (int code = 0; code < SDL_NUM_SCANCODES; code++) {
        // Cleared first, or HostKeyUp would take the release for that of a chord and send nothing.
        keys.swallowed[code] = false;
        if (keys.down[code]) HostKeyUp(keys, SDL_Scancode(code), out);
    }
    keys.repeating = SDL_SCANCODE_UNKNOWN;
}

// Answers whether a repeat is due and moves nextNs on, one repeat a call. With nextNs at 100 and a
// period of 30, a call at 110 sets 130, which keeps the beat; one at 200 sets 230, so the missed
// repeats are not sent in a burst.
bool TypematicDue(int64_t& nextNs, int64_t now) {
    if (now < nextNs) return false;
    // Behind by a whole period or more: the host kept us from looking.
    nextNs = now - nextNs >= TypematicPeriodNs ? now + TypematicPeriodNs : nextNs + TypematicPeriodNs;
    return true;
}

void TypematicRepeats(HostKeys& keys, int64_t now, uint16_t mod, KeySignals& out) {
    // The order matters: TypematicDue moves the time on, so it is asked only while a key repeats.
    if (keys.repeating == SDL_SCANCODE_UNKNOWN || !TypematicDue(keys.nextRepeatNs, now)) return;
    // A repeat is the press again, Print Screen's fake shift included, so that
    // a recording names it as a further press.
    if (keys.repeating == SDL_SCANCODE_PRINTSCREEN) {
        Put(out, SignalCode, ScanExtended);
        Put(out, SignalCode, ScanLeftShift);
    }
    // The character is worked out anew from the modifiers passed in. Hold Shift+A and let go of
    // Shift, and the repeats change from 'A' to 'a'.
    SendMake(out, Key(keys.repeating), StrokeChar(keys.repeating, mod));
}
