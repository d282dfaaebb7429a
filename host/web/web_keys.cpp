// web_keys.cpp - KeyboardEvent.code to the PC's keys.
#include "host/web/web_keys.h"

#include <cstring>

namespace {

// Looks up a browser's key name in a fixed table and hands the resulting PC key to the shared
// keyboard model held in WebKeyboard. Each press or release first stores the event's modifiers,
// because the typematic repeats that follow have no event of their own to take them from. The
// model's answers gather in the caller's KeySignals. The web backend feeds in all waiting events
// first and asks for repeats afterwards, so that these go by the latest keys and modifiers.
struct WebKeyName {
    const char* code;  // KeyboardEvent.code
    // Several names may share a key, as MetaLeft and OSLeft do, but a name should stand in the
    // table once: the search stops at its first match.
    PcKey key;
};

// Every key of the PC's keyboard by the name a page gets for it. Older
// browsers' names (OSLeft, VolumeMute) are kept beside the current ones.
const WebKeyName WebKeyNames[] = {
    {"Escape", 0x001},
    {"Digit1", 0x002},
    {"Digit2", 0x003},
    {"Digit3", 0x004},
    {"Digit4", 0x005},
    {"Digit5", 0x006},
    {"Digit6", 0x007},
    {"Digit7", 0x008},
    {"Digit8", 0x009},
    {"Digit9", 0x00A},
    {"Digit0", 0x00B},
    {"Minus", 0x00C},
    {"Equal", 0x00D},
    {"Backspace", 0x00E},
    {"Tab", 0x00F},
    {"KeyQ", 0x010},
    {"KeyW", 0x011},
    {"KeyE", 0x012},
    {"KeyR", 0x013},
    {"KeyT", 0x014},
    {"KeyY", 0x015},
    {"KeyU", 0x016},
    {"KeyI", 0x017},
    {"KeyO", 0x018},
    {"KeyP", 0x019},
    {"BracketLeft", 0x01A},
    {"BracketRight", 0x01B},
    {"Enter", 0x01C},
    {"ControlLeft", 0x01D},
    {"KeyA", 0x01E},
    {"KeyS", 0x01F},
    {"KeyD", 0x020},
    {"KeyF", 0x021},
    {"KeyG", 0x022},
    {"KeyH", 0x023},
    {"KeyJ", 0x024},
    {"KeyK", 0x025},
    {"KeyL", 0x026},
    {"Semicolon", 0x027},
    {"Quote", 0x028},
    {"Backquote", 0x029},
    {"ShiftLeft", 0x02A},
    // Also the key beside Enter on an ISO keyboard, as the browser names it.
    {"Backslash", 0x02B},
    {"KeyZ", 0x02C},
    {"KeyX", 0x02D},
    {"KeyC", 0x02E},
    {"KeyV", 0x02F},
    {"KeyB", 0x030},
    {"KeyN", 0x031},
    {"KeyM", 0x032},
    {"Comma", 0x033},
    {"Period", 0x034},
    {"Slash", 0x035},
    {"ShiftRight", 0x036},
    {"NumpadMultiply", 0x037},
    {"AltLeft", 0x038},
    {"Space", 0x039},
    {"CapsLock", 0x03A},
    {"F1", 0x03B},
    {"F2", 0x03C},
    {"F3", 0x03D},
    {"F4", 0x03E},
    {"F5", 0x03F},
    {"F6", 0x040},
    {"F7", 0x041},
    {"F8", 0x042},
    {"F9", 0x043},
    {"F10", 0x044},
    {"NumLock", 0x045},
    {"ScrollLock", 0x046},
    {"Numpad7", 0x047},
    {"Numpad8", 0x048},
    {"Numpad9", 0x049},
    {"NumpadSubtract", 0x04A},
    {"Numpad4", 0x04B},
    {"Numpad5", 0x04C},
    {"Numpad6", 0x04D},
    {"NumpadAdd", 0x04E},
    {"Numpad1", 0x04F},
    {"Numpad2", 0x050},
    {"Numpad3", 0x051},
    {"Numpad0", 0x052},
    {"NumpadDecimal", 0x053},
    {"IntlBackslash", 0x056},
    {"F11", 0x057},
    {"F12", 0x058},
    {"NumpadEqual", 0x059},
    {"F13", 0x064},
    {"F14", 0x065},
    {"F15", 0x066},
    {"F16", 0x067},
    {"F17", 0x068},
    {"F18", 0x069},
    {"F19", 0x06A},
    {"F20", 0x06B},
    {"F21", 0x06C},
    {"F22", 0x06D},
    {"F23", 0x06E},
    {"F24", 0x076},
    {"KanaMode", 0x070},
    {"IntlRo", 0x073},
    {"Convert", 0x079},
    {"NonConvert", 0x07B},
    {"IntlYen", 0x07D},
    {"MediaTrackPrevious", 0x110},
    {"MediaTrackNext", 0x119},
    {"NumpadEnter", 0x11C},
    {"ControlRight", 0x11D},
    {"AudioVolumeMute", 0x120},
    {"VolumeMute", 0x120},
    {"LaunchApp2", 0x121},
    {"MediaPlayPause", 0x122},
    {"MediaStop", 0x124},
    {"AudioVolumeDown", 0x12E},
    {"VolumeDown", 0x12E},
    {"AudioVolumeUp", 0x130},
    {"VolumeUp", 0x130},
    {"BrowserHome", 0x132},
    {"NumpadDivide", 0x135},
    {"PrintScreen", 0x137},
    {"AltRight", 0x138},
    {"Pause", 0x245},
    {"Home", 0x147},
    {"ArrowUp", 0x148},
    {"PageUp", 0x149},
    {"ArrowLeft", 0x14B},
    {"ArrowRight", 0x14D},
    {"End", 0x14F},
    {"ArrowDown", 0x150},
    {"PageDown", 0x151},
    {"Insert", 0x152},
    {"Delete", 0x153},
    {"MetaLeft", 0x15B},
    {"OSLeft", 0x15B},
    {"MetaRight", 0x15C},
    {"OSRight", 0x15C},
    {"ContextMenu", 0x15D},
    {"Power", 0x15E},
    {"Sleep", 0x15F},
    {"BrowserSearch", 0x165},
    {"BrowserFavorites", 0x166},
    {"BrowserRefresh", 0x167},
    {"BrowserStop", 0x168},
    {"BrowserForward", 0x169},
    {"BrowserBack", 0x16A},
    {"LaunchApp1", 0x16B},
    {"LaunchMail", 0x16C},
    {"MediaSelect", 0x16D},
};

constexpr int WebKeyNameCount = int(sizeof WebKeyNames / sizeof WebKeyNames[0]);

}  // namespace

// Compares the names one by one, exactly and with regard to case. A missing or unknown name gives
// PcKeyNone, which the callers below pass on to the keyboard model without a check of their own.
PcKey WebPcKey(const char* code) {
    if (code == nullptr) return PcKeyNone;
    for (const WebKeyName& k : WebKeyNames)
        if (std::strcmp(k.code, code) == 0) return k.key;
    return PcKeyNone;
}

// An index below 0 gives nullptr too, so a caller can count up from 0 until it gets one. Older
// names are entries of their own, so two indexes can lead to the same key.
const char* WebKeyCode(int index) { return index >= 0 && index < WebKeyNameCount ? WebKeyNames[index].code : nullptr; }

// The page's modifier bits are PcMod's.
static uint16_t WebMods(unsigned modifiers) {
    // Bits other than these five are dropped before the value is narrowed to 16 bits.
    return uint16_t(modifiers & (ModShift | ModCtrl | ModAlt | ModCaps | ModNum));
}

// The modifiers are stored even when the code is unknown, so they stay current whatever key
// brought them.
KeyOutcome WebKeyDown(WebKeyboard& k, const char* code, unsigned modifiers, int64_t nowNs, KeySignals& out) {
    k.mods = WebMods(modifiers);
    return HostKeyDown(k.keys, WebPcKey(code), k.mods, nowNs, out);
}

// The model's release takes no modifiers; they are stored for the repeats alone. If Shift is let
// go while a letter is still held, the letter's next repeat is given the modifiers without Shift.
void WebKeyUp(WebKeyboard& k, const char* code, unsigned modifiers, KeySignals& out) {
    k.mods = WebMods(modifiers);
    HostKeyUp(k.keys, WebPcKey(code), out);
}

void WebKeyRepeats(WebKeyboard& k, int64_t nowNs, KeySignals& out) { TypematicRepeats(k.keys, nowNs, k.mods, out); }

// Leaves k.mods as it was; the next key event overwrites it.
void WebReleaseAllKeys(WebKeyboard& k, KeySignals& out) { ReleaseAllKeys(k.keys, out); }
