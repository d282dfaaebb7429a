// web_keys.h - a page's key events as the PC's keyboard sends them: scan codes
// for the controller's port and strokes for the BIOS buffer.
//
// Keys are named by KeyboardEvent.code, which names the key's place on the
// keyboard whatever its layout, as a scan code does. The table and the
// strokes are those of the window (a US keyboard as a PC's BIOS knew it);
// a held key repeats at the keyboard's typematic rate, not the host's.
//
//   WebKeyDown(Keys, "KeyA", WebShift, nowNs);   // scan code 1Eh, stroke 'A'
//   WebKeyRepeats(Keys, nowNs);                  // typematic repeats due by now
//   WebKeyUp(Keys, "KeyA", WebShift);            // 9Eh
//   WebReleaseAllKeys(Keys);                     // the page lost the keyboard
#pragma once

#include <cstdint>

enum WebModifier : unsigned {
    WebShift = 1,
    WebCtrl = 2,
    WebAlt = 4,
    WebCapsLock = 8,
    WebNumLock = 16,
};

enum WebKeyFlag : uint8_t {
    WebKeyExtended = 1,  // sent with the E0 prefix
    WebKeyNoStroke = 2,  // shift keys, locks and the like: a scan code, nothing typed
    WebKeyLetter = 4,    // Caps Lock swaps its cases
    WebKeyPad = 8,       // a digit with Num Lock (or Shift), else a cursor key
    WebKeyNoRepeat = 16,
};

struct WebKeyInfo {
    const char* code;  // KeyboardEvent.code
    uint8_t make;      // scan code set 1
    uint8_t flags;
    char normal;  // character code of the stroke; 0 for an extended stroke
    char shifted;
};

// The key of this KeyboardEvent.code, or nullptr for one the PC had not.
const WebKeyInfo* FindWebKey(const char* code);
// The character code the BIOS stores for the key with these modifiers (WebModifier
// bits); -1 when it stores no stroke.
int WebStrokeChar(const WebKeyInfo& key, unsigned modifiers);

// The keyboard's typematic repeat as the BIOS sets it up: 500 ms, 10.9 per second.
constexpr int64_t WebTypematicDelayNs = 500000000;
constexpr int64_t WebTypematicPeriodNs = int64_t(1e9 / 10.9);

constexpr int WebMaxKeysDown = 16;

struct WebKeyboard {
    const WebKeyInfo* down[WebMaxKeysDown];  // keys held now
    int downCount;
    bool breakDown;               // Pause went down with Ctrl: it was Ctrl-Break
    const WebKeyInfo* repeating;  // the key the keyboard repeats; nullptr for none
    int64_t nextRepeatNs;
    unsigned modifiers;  // as of the latest event
};

// A key went down (the host's own repeats are left out by the caller) or up.
// Both feed the Keyboard* functions of platform/backend.h.
void WebKeyDown(WebKeyboard& k, const char* code, unsigned modifiers, int64_t nowNs);
void WebKeyUp(WebKeyboard& k, const char* code, unsigned modifiers);
void WebKeyRepeats(WebKeyboard& k, int64_t nowNs);
void WebReleaseAllKeys(WebKeyboard& k);
