// web_keys.h - a page's key events as the PC's keys.
//
// A page names a key by KeyboardEvent.code, its place on the keyboard whatever
// the layout, as SDL's scan codes do (both follow the USB keyboard usages).
// Each code becomes the PC's key, and the PC keyboard's model
// (host/pckeys.h) gives the scan codes, strokes and typematic repeats, so the
// page and the window type the very same things:
//
//   WebKeyboard keys{};
//   KeySignals out;
//   WebKeyDown(keys, "KeyA", WebShift, nowNs, out);   // scan code 1Eh, stroke 'A'
//   WebKeyRepeats(keys, nowNs, out);                   // a typematic repeat, when due
//   WebKeyUp(keys, "KeyA", WebShift, out);             // 9Eh
//   WebReleaseAllKeys(keys, out);                      // the page lost the keyboard
//   DeliverKeySignals(out);
#pragma once

#include <cstdint>

#include "host/keynames.h"
#include "host/pckeys.h"

// The modifiers as web/page.js sends them with each event: PcMod's bits.
enum WebModifier : unsigned {
    WebShift = 1,
    WebCtrl = 2,
    WebAlt = 4,
    WebCapsLock = 8,
    WebNumLock = 16,
};

// The PC's key for a KeyboardEvent.code; PcKeyNone for a key the PC had not
// (or no code at all).
PcKey WebPcKey(const char* code);
// The codes the page knows, by index; nullptr past the last.
const char* WebKeyCode(int index);

struct WebKeyboard {
    HostKeys keys;
    uint16_t mods;  // PcMod bits as of the latest event, for the repeats
};

// A key went down (the browser's own repeats are left out by the caller) or
// up; the signals are appended to out. Alt+Enter and Ctrl+F5 are the window's
// commands and reach the game as nothing, as in the window; the page acts on
// Alt+Enter itself, as only its own event handler may go full screen.
KeyOutcome WebKeyDown(WebKeyboard& k, const char* code, unsigned modifiers, int64_t nowNs, KeySignals& out);
void WebKeyUp(WebKeyboard& k, const char* code, unsigned modifiers, KeySignals& out);
void WebKeyRepeats(WebKeyboard& k, int64_t nowNs, KeySignals& out);
void WebReleaseAllKeys(WebKeyboard& k, KeySignals& out);
