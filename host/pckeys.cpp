// pckeys.cpp - the keys of a US keyboard of a PC as it sent them (pckeys.h).
#include "host/pckeys.h"

#include "platform/backend.h"
#include "platform/scancodes.h"

namespace {

enum KeyFlag : uint8_t {
    KeyNoStroke = 2,  // shift keys, locks and the like: a scan code, nothing typed
    KeyLetter = 4,    // Caps Lock swaps its cases
    KeyPad = 8,       // a digit with Num Lock (or Shift), else a cursor key
    KeyNoRepeat = 16,
};

struct KeyInfo {
    uint8_t make;  // scan code set 1; 0 for a key we do not know
    uint8_t flags;
    char normal;  // character code of the stroke; 0 for an extended stroke
    char shifted;
};

struct KeyMapping {
    PcKey key;
    KeyInfo info;
};

// A US keyboard, as the BIOS of a PC knew it; the keys of the enhanced
// keyboard with the E0 prefix.
const KeyMapping KeyMappings[] = {
    {0x001, {ScanEscape, 0, 27, 27}},                         // escape
    {0x002, {0x02, 0, '1', '!'}},                             // 1
    {0x003, {0x03, 0, '2', '@'}},                             // 2
    {0x004, {0x04, 0, '3', '#'}},                             // 3
    {0x005, {0x05, 0, '4', '$'}},                             // 4
    {0x006, {0x06, 0, '5', '%'}},                             // 5
    {0x007, {0x07, 0, '6', '^'}},                             // 6
    {0x008, {0x08, 0, '7', '&'}},                             // 7
    {0x009, {0x09, 0, '8', '*'}},                             // 8
    {0x00A, {0x0A, 0, '9', '('}},                             // 9
    {0x00B, {0x0B, 0, '0', ')'}},                             // 0
    {0x00C, {0x0C, 0, '-', '_'}},                             // minus
    {0x00D, {0x0D, 0, '=', '+'}},                             // equals
    {0x00E, {0x0E, 0, 8, 8}},                                 // backspace
    {0x00F, {0x0F, 0, 9, 0}},                                 // tab
    {0x010, {0x10, KeyLetter, 'q', 'Q'}},                     // q
    {0x011, {0x11, KeyLetter, 'w', 'W'}},                     // w
    {0x012, {0x12, KeyLetter, 'e', 'E'}},                     // e
    {0x013, {0x13, KeyLetter, 'r', 'R'}},                     // r
    {0x014, {0x14, KeyLetter, 't', 'T'}},                     // t
    {0x015, {0x15, KeyLetter, 'y', 'Y'}},                     // y
    {0x016, {0x16, KeyLetter, 'u', 'U'}},                     // u
    {0x017, {0x17, KeyLetter, 'i', 'I'}},                     // i
    {0x018, {0x18, KeyLetter, 'o', 'O'}},                     // o
    {0x019, {0x19, KeyLetter, 'p', 'P'}},                     // p
    {0x01A, {0x1A, 0, '[', '{'}},                             // leftbracket
    {0x01B, {0x1B, 0, ']', '}'}},                             // rightbracket
    {0x01C, {ScanEnter, 0, 13, 13}},                          // return
    {0x01D, {ScanCtrl, KeyNoStroke, 0, 0}},                   // lctrl
    {0x01E, {0x1E, KeyLetter, 'a', 'A'}},                     // a
    {0x01F, {0x1F, KeyLetter, 's', 'S'}},                     // s
    {0x020, {0x20, KeyLetter, 'd', 'D'}},                     // d
    {0x021, {0x21, KeyLetter, 'f', 'F'}},                     // f
    {0x022, {0x22, KeyLetter, 'g', 'G'}},                     // g
    {0x023, {0x23, KeyLetter, 'h', 'H'}},                     // h
    {0x024, {0x24, KeyLetter, 'j', 'J'}},                     // j
    {0x025, {0x25, KeyLetter, 'k', 'K'}},                     // k
    {0x026, {0x26, KeyLetter, 'l', 'L'}},                     // l
    {0x027, {0x27, 0, ';', ':'}},                             // semicolon
    {0x028, {0x28, 0, '\'', '"'}},                            // apostrophe
    {0x029, {0x29, 0, '`', '~'}},                             // grave
    {0x02A, {ScanLeftShift, KeyNoStroke, 0, 0}},              // lshift
    {0x02B, {0x2B, 0, '\\', '|'}},                            // backslash
    {0x02C, {0x2C, KeyLetter, 'z', 'Z'}},                     // z
    {0x02D, {0x2D, KeyLetter, 'x', 'X'}},                     // x
    {0x02E, {0x2E, KeyLetter, 'c', 'C'}},                     // c
    {0x02F, {0x2F, KeyLetter, 'v', 'V'}},                     // v
    {0x030, {0x30, KeyLetter, 'b', 'B'}},                     // b
    {0x031, {0x31, KeyLetter, 'n', 'N'}},                     // n
    {0x032, {0x32, KeyLetter, 'm', 'M'}},                     // m
    {0x033, {0x33, 0, ',', '<'}},                             // comma
    {0x034, {0x34, 0, '.', '>'}},                             // period
    {0x035, {0x35, 0, '/', '?'}},                             // slash
    {0x036, {ScanRightShift, KeyNoStroke, 0, 0}},             // rshift
    {0x037, {0x37, 0, '*', '*'}},                             // kp_multiply
    {0x038, {ScanAlt, KeyNoStroke, 0, 0}},                    // lalt
    {0x039, {ScanSpace, 0, ' ', ' '}},                        // space
    {0x03A, {ScanCapsLock, KeyNoStroke, 0, 0}},               // capslock
    {0x03B, {0x3B, 0, 0, 0}},                                 // f1
    {0x03C, {0x3C, 0, 0, 0}},                                 // f2
    {0x03D, {0x3D, 0, 0, 0}},                                 // f3
    {0x03E, {0x3E, 0, 0, 0}},                                 // f4
    {0x03F, {0x3F, 0, 0, 0}},                                 // f5
    {0x040, {0x40, 0, 0, 0}},                                 // f6
    {0x041, {0x41, 0, 0, 0}},                                 // f7
    {0x042, {0x42, 0, 0, 0}},                                 // f8
    {0x043, {0x43, 0, 0, 0}},                                 // f9
    {0x044, {0x44, 0, 0, 0}},                                 // f10
    {0x045, {ScanNumLock, KeyNoStroke, 0, 0}},                // numlockclear
    {0x046, {ScanScrollLock, KeyNoStroke, 0, 0}},             // scrolllock
    {0x047, {0x47, KeyPad, '7', '7'}},                        // kp_7
    {0x048, {0x48, KeyPad, '8', '8'}},                        // kp_8
    {0x049, {0x49, KeyPad, '9', '9'}},                        // kp_9
    {0x04A, {0x4A, 0, '-', '-'}},                             // kp_minus
    {0x04B, {0x4B, KeyPad, '4', '4'}},                        // kp_4
    {0x04C, {0x4C, KeyPad, '5', '5'}},                        // kp_5
    {0x04D, {0x4D, KeyPad, '6', '6'}},                        // kp_6
    {0x04E, {0x4E, 0, '+', '+'}},                             // kp_plus
    {0x04F, {0x4F, KeyPad, '1', '1'}},                        // kp_1
    {0x050, {0x50, KeyPad, '2', '2'}},                        // kp_2
    {0x051, {0x51, KeyPad, '3', '3'}},                        // kp_3
    {0x052, {0x52, KeyPad, '0', '0'}},                        // kp_0
    {0x053, {0x53, KeyPad, '.', '.'}},                        // kp_period
    {0x054, {0x54, KeyNoStroke, 0, 0}},                       // sysreq
    {0x056, {0x56, 0, '\\', '|'}},                            // nonusbackslash
    {0x057, {0x57, 0, 0, 0}},                                 // f11
    {0x058, {0x58, 0, 0, 0}},                                 // f12
    {0x059, {0x59, 0, '=', '='}},                             // kp_equals
    {0x064, {0x64, KeyNoStroke, 0, 0}},                       // f13
    {0x065, {0x65, KeyNoStroke, 0, 0}},                       // f14
    {0x066, {0x66, KeyNoStroke, 0, 0}},                       // f15
    {0x067, {0x67, KeyNoStroke, 0, 0}},                       // f16
    {0x068, {0x68, KeyNoStroke, 0, 0}},                       // f17
    {0x069, {0x69, KeyNoStroke, 0, 0}},                       // f18
    {0x06A, {0x6A, KeyNoStroke, 0, 0}},                       // f19
    {0x06B, {0x6B, KeyNoStroke, 0, 0}},                       // f20
    {0x06C, {0x6C, KeyNoStroke, 0, 0}},                       // f21
    {0x06D, {0x6D, KeyNoStroke, 0, 0}},                       // f22
    {0x06E, {0x6E, KeyNoStroke, 0, 0}},                       // f23
    {0x070, {0x70, KeyNoStroke, 0, 0}},                       // international2
    {0x073, {0x73, KeyNoStroke, 0, 0}},                       // international1
    {0x076, {0x76, KeyNoStroke, 0, 0}},                       // f24
    {0x079, {0x79, KeyNoStroke, 0, 0}},                       // international4
    {0x07B, {0x7B, KeyNoStroke, 0, 0}},                       // international5
    {0x07D, {0x7D, KeyNoStroke, 0, 0}},                       // international3
    {0x110, {0x10, KeyNoStroke, 0, 0}},                       // audioprev
    {0x119, {0x19, KeyNoStroke, 0, 0}},                       // audionext
    {0x11C, {ScanEnter, 0, 13, 13}},                          // kp_enter
    {0x11D, {ScanCtrl, KeyNoStroke, 0, 0}},                   // rctrl
    {0x120, {0x20, KeyNoStroke, 0, 0}},                       // mute
    {0x121, {0x21, KeyNoStroke, 0, 0}},                       // calculator
    {0x122, {0x22, KeyNoStroke, 0, 0}},                       // audioplay
    {0x124, {0x24, KeyNoStroke, 0, 0}},                       // audiostop
    {0x12E, {0x2E, KeyNoStroke, 0, 0}},                       // volumedown
    {0x130, {0x30, KeyNoStroke, 0, 0}},                       // volumeup
    {0x132, {0x32, KeyNoStroke, 0, 0}},                       // ac_home
    {0x135, {0x35, 0, '/', '/'}},                             // kp_divide
    {0x137, {ScanPrintScreen, KeyNoStroke, 0, 0}},            // printscreen
    {0x138, {ScanAlt, KeyNoStroke, 0, 0}},                    // ralt
    {0x245, {ScanNumLock, KeyNoStroke | KeyNoRepeat, 0, 0}},  // pause
    {0x147, {0x47, 0, 0, 0}},                                 // home
    {0x148, {0x48, 0, 0, 0}},                                 // up
    {0x149, {0x49, 0, 0, 0}},                                 // pageup
    {0x14B, {0x4B, 0, 0, 0}},                                 // left
    {0x14D, {0x4D, 0, 0, 0}},                                 // right
    {0x14F, {0x4F, 0, 0, 0}},                                 // end
    {0x150, {0x50, 0, 0, 0}},                                 // down
    {0x151, {0x51, 0, 0, 0}},                                 // pagedown
    {0x152, {0x52, 0, 0, 0}},                                 // insert
    {0x153, {0x53, 0, 0, 0}},                                 // delete
    {0x15B, {0x5B, KeyNoStroke, 0, 0}},                       // lgui
    {0x15C, {0x5C, KeyNoStroke, 0, 0}},                       // rgui
    {0x15D, {0x5D, KeyNoStroke, 0, 0}},                       // application
    {0x15E, {0x5E, KeyNoStroke, 0, 0}},                       // power
    {0x15F, {0x5F, KeyNoStroke, 0, 0}},                       // sleep
    {0x165, {0x65, KeyNoStroke, 0, 0}},                       // ac_search
    {0x166, {0x66, KeyNoStroke, 0, 0}},                       // ac_bookmarks
    {0x167, {0x67, KeyNoStroke, 0, 0}},                       // ac_refresh
    {0x168, {0x68, KeyNoStroke, 0, 0}},                       // ac_stop
    {0x169, {0x69, KeyNoStroke, 0, 0}},                       // ac_forward
    {0x16A, {0x6A, KeyNoStroke, 0, 0}},                       // ac_back
    {0x16B, {0x6B, KeyNoStroke, 0, 0}},                       // computer
    {0x16C, {0x6C, KeyNoStroke, 0, 0}},                       // mail
    {0x16D, {0x6D, KeyNoStroke, 0, 0}},                       // mediaselect
};

struct KeyTable {
    bool built;
    KeyInfo at[PcKeyCount];
};
KeyTable Table;

bool InRange(PcKey key) { return key > PcKeyNone && key < PcKeyCount; }

const KeyInfo& Key(PcKey key) {
    if (!Table.built) {
        for (const KeyMapping& m : KeyMappings) Table.at[m.key] = m.info;
        Table.built = true;
    }
    return Table.at[InRange(key) ? key : PcKeyNone];
}

// What Ctrl with a key that is not a letter types.
struct CtrlCode {
    char normal;
    uint8_t ch;
};
const CtrlCode CtrlCodes[] = {
    {'[', 0x1B}, {'\\', 0x1C}, {']', 0x1D}, {'6', 0x1E}, {'-', 0x1F},
    {'2', 0},    {13, 10},     {8, 0x7F},   {27, 27},    {' ', ' '},
};

void Put(KeySignals& out, KeySignalKind kind, uint8_t code, uint8_t ch = 0) { out.push_back({kind, code, ch}); }

void SendMake(KeySignals& out, PcKey code, int ch) {
    const KeyInfo& key = Key(code);
    if (code & PcExtendedKey) Put(out, SignalCode, ScanExtended);
    if (ch < 0)
        Put(out, SignalCode, key.make);
    else
        Put(out, SignalStroke, key.make, uint8_t(ch));
}

void SendBreak(KeySignals& out, PcKey code) {
    const KeyInfo& key = Key(code);
    if (code & PcExtendedKey) Put(out, SignalCode, ScanExtended);
    Put(out, SignalRelease, key.make);
}

}  // namespace

bool PcKeyKnown(PcKey key) { return Key(key).make != 0; }

uint8_t MakeCode(PcKey key) { return Key(key).make; }

int StrokeChar(PcKey code, uint16_t mod) {
    const KeyInfo& key = Key(code);
    if (key.make == 0 || (key.flags & KeyNoStroke)) return -1;
    const bool shift = mod & ModShift;
    const bool ctrl = mod & ModCtrl;
    const bool alt = mod & ModAlt;
    char c = shift ? key.shifted : key.normal;
    if ((key.flags & KeyLetter) && (mod & ModCaps)) c = shift ? key.normal : key.shifted;
    if (key.flags & KeyPad) {
        const bool digits = ((mod & ModNum) != 0) != shift;
        if (!digits) return code == PcKeyPad5 ? -1 : 0;  // cursor keys; the centre types nothing
        c = key.normal;
    }
    if (alt) return 0;  // Alt combinations are extended strokes
    if (ctrl) {
        if (key.flags & KeyLetter) return key.normal & 0x1F;
        for (const CtrlCode& k : CtrlCodes)
            if (k.normal == key.normal) return k.ch;
        return c == 0 ? 0 : -1;  // extended keys keep their stroke; the rest type nothing
    }
    return uint8_t(c);
}

const char* CaptureKeyName(uint16_t mod) {
    const bool alt = mod & ModAlt, shift = mod & ModShift;
    if (alt && shift) return "Ctrl+Alt+Shift+F5";
    if (alt) return "Ctrl+Alt+F5";
    if (shift) return "Ctrl+Shift+F5";
    return "Ctrl+F5";
}

KeyOutcome HostKeyDown(HostKeys& keys, PcKey code, uint16_t mod, int64_t atNs, KeySignals& out) {
    if (!InRange(code)) return {KeyCommandNone, false};
    if ((code == PcKeyEnter || code == PcKeyPadEnter) && (mod & ModAlt)) {
        keys.swallowed[code] = true;
        return {KeyCommandFullscreen, false};
    }
    if (code == PcKeyF11 && (mod & ModCtrl)) {
        keys.swallowed[code] = true;
        return {KeyCommandScaling, false};
    }
    if (code == PcKeyF5 && (mod & ModCtrl)) {
        // Ctrl+Shift+F5 too: many desktops keep Ctrl+Alt+F5 to switch consoles.
        keys.swallowed[code] = true;
        return {(mod & (ModAlt | ModShift)) ? KeyCommandGifRecording : KeyCommandScreenshot, false};
    }
    if (code == PcKeyF6 && (mod & ModCtrl)) {
        keys.swallowed[code] = true;
        return {KeyCommandStudy, false};
    }
    const KeyInfo& key = Key(code);
    if (key.make == 0 || keys.down[code]) return {KeyCommandNone, false};
    keys.down[code] = true;
    keys.repeating = (key.flags & KeyNoRepeat) ? PcKeyNone : code;
    keys.nextRepeatNs = atNs + TypematicDelayNs;
    if (code == PcKeyPause) {
        keys.breakDown = mod & ModCtrl;
        if (keys.breakDown) {
            Put(out, SignalCode, ScanExtended);
            Put(out, SignalCode, ScanScrollLock);
            Put(out, SignalCtrlBreak, 0);
        } else {
            // Pause sends its make and break at once, and nothing when released.
            for (uint8_t b : {ScanPause, ScanCtrl, ScanNumLock, ScanPause}) Put(out, SignalCode, b);
            Put(out, SignalRelease, ScanCtrl);
            Put(out, SignalRelease, ScanNumLock);
        }
        return {KeyCommandNone, false};
    }
    if (code == PcKeyPrintScreen) {
        // The enhanced keyboard's fake shift comes first.
        Put(out, SignalCode, ScanExtended);
        Put(out, SignalCode, ScanLeftShift);
    }
    const int ch = StrokeChar(code, mod);
    SendMake(out, code, ch);
    return {KeyCommandNone, ch >= 0};
}

void HostKeyUp(HostKeys& keys, PcKey code, KeySignals& out) {
    if (!InRange(code)) return;
    if (keys.swallowed[code]) {
        keys.swallowed[code] = false;
        return;
    }
    if (!keys.down[code]) return;
    keys.down[code] = false;
    if (keys.repeating == code) keys.repeating = PcKeyNone;
    if (code == PcKeyPause) {
        if (keys.breakDown) {
            Put(out, SignalCode, ScanExtended);
            Put(out, SignalRelease, ScanScrollLock);
        }
        return;
    }
    SendBreak(out, code);
    if (code == PcKeyPrintScreen) {
        Put(out, SignalCode, ScanExtended);
        Put(out, SignalRelease, ScanLeftShift);
    }
}

void ReleaseAllKeys(HostKeys& keys, KeySignals& out) {
    for (int code = 0; code < PcKeyCount; code++) {
        keys.swallowed[code] = false;
        if (keys.down[code]) HostKeyUp(keys, PcKey(code), out);
    }
    keys.repeating = PcKeyNone;
}

bool TypematicDue(int64_t& nextNs, int64_t now) {
    if (now < nextNs) return false;
    // Behind by a whole period or more: the host kept us from looking.
    nextNs = now - nextNs >= TypematicPeriodNs ? now + TypematicPeriodNs : nextNs + TypematicPeriodNs;
    return true;
}

void TypematicRepeats(HostKeys& keys, int64_t now, uint16_t mod, KeySignals& out) {
    if (keys.repeating == PcKeyNone || !TypematicDue(keys.nextRepeatNs, now)) return;
    // A repeat is the press again, Print Screen's fake shift included, so that
    // a recording names it as a further press.
    if (keys.repeating == PcKeyPrintScreen) {
        Put(out, SignalCode, ScanExtended);
        Put(out, SignalCode, ScanLeftShift);
    }
    SendMake(out, keys.repeating, StrokeChar(keys.repeating, mod));
}
