// web_keys.cpp - KeyboardEvent.code to the window's keys.
#include "host/web/web_keys.h"

#include <cstring>

namespace {

// Turns a page's key names into SDL keys and hands them to the window's keyboard code, so that the
// page does no key translation of its own. Each row pairs one name with one key, and the table of
// rows serves both lookups: WebScancode searches it by name, WebKeyCode reads it by index. The
// event functions at the end look up the key, convert the modifiers and pass both on. The state
// between calls is in the caller's WebKeyboard: the held keys and the latest modifiers, which an
// event must set before later repeats can use them.
struct WebKeyName {
    // Matched whole and by case: "KeyA" is found, "keya" is not. Names must be unique, as the
    // search stops at the first match.
    const char* code;  // KeyboardEvent.code
    // May occur in more than one row: MetaLeft and OSLeft both give SDL_SCANCODE_LGUI, so a key
    // does not lead back to a single name.
    SDL_Scancode key;
};

// Every key of the window's table by the name a page gets for it. Older
// browsers' names (OSLeft, VolumeMute) are kept beside the current ones.
const WebKeyName WebKeyNames[] = {
    {"Escape", SDL_SCANCODE_ESCAPE},
    {"Digit1", SDL_SCANCODE_1},
    {"Digit2", SDL_SCANCODE_2},
    {"Digit3", SDL_SCANCODE_3},
    {"Digit4", SDL_SCANCODE_4},
    {"Digit5", SDL_SCANCODE_5},
    {"Digit6", SDL_SCANCODE_6},
    {"Digit7", SDL_SCANCODE_7},
    {"Digit8", SDL_SCANCODE_8},
    {"Digit9", SDL_SCANCODE_9},
    {"Digit0", SDL_SCANCODE_0},
    {"Minus", SDL_SCANCODE_MINUS},
    {"Equal", SDL_SCANCODE_EQUALS},
    {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Tab", SDL_SCANCODE_TAB},
    {"KeyQ", SDL_SCANCODE_Q},
    {"KeyW", SDL_SCANCODE_W},
    {"KeyE", SDL_SCANCODE_E},
    {"KeyR", SDL_SCANCODE_R},
    {"KeyT", SDL_SCANCODE_T},
    {"KeyY", SDL_SCANCODE_Y},
    {"KeyU", SDL_SCANCODE_U},
    {"KeyI", SDL_SCANCODE_I},
    {"KeyO", SDL_SCANCODE_O},
    {"KeyP", SDL_SCANCODE_P},
    {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
    {"Enter", SDL_SCANCODE_RETURN},
    {"ControlLeft", SDL_SCANCODE_LCTRL},
    {"KeyA", SDL_SCANCODE_A},
    {"KeyS", SDL_SCANCODE_S},
    {"KeyD", SDL_SCANCODE_D},
    {"KeyF", SDL_SCANCODE_F},
    {"KeyG", SDL_SCANCODE_G},
    {"KeyH", SDL_SCANCODE_H},
    {"KeyJ", SDL_SCANCODE_J},
    {"KeyK", SDL_SCANCODE_K},
    {"KeyL", SDL_SCANCODE_L},
    {"Semicolon", SDL_SCANCODE_SEMICOLON},
    {"Quote", SDL_SCANCODE_APOSTROPHE},
    {"Backquote", SDL_SCANCODE_GRAVE},
    {"ShiftLeft", SDL_SCANCODE_LSHIFT},
    // Also the key beside Enter on an ISO keyboard, as the browser names it.
    {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"KeyZ", SDL_SCANCODE_Z},
    {"KeyX", SDL_SCANCODE_X},
    {"KeyC", SDL_SCANCODE_C},
    {"KeyV", SDL_SCANCODE_V},
    {"KeyB", SDL_SCANCODE_B},
    {"KeyN", SDL_SCANCODE_N},
    {"KeyM", SDL_SCANCODE_M},
    {"Comma", SDL_SCANCODE_COMMA},
    {"Period", SDL_SCANCODE_PERIOD},
    {"Slash", SDL_SCANCODE_SLASH},
    {"ShiftRight", SDL_SCANCODE_RSHIFT},
    {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
    {"AltLeft", SDL_SCANCODE_LALT},
    {"Space", SDL_SCANCODE_SPACE},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK},
    {"F1", SDL_SCANCODE_F1},
    {"F2", SDL_SCANCODE_F2},
    {"F3", SDL_SCANCODE_F3},
    {"F4", SDL_SCANCODE_F4},
    {"F5", SDL_SCANCODE_F5},
    {"F6", SDL_SCANCODE_F6},
    {"F7", SDL_SCANCODE_F7},
    {"F8", SDL_SCANCODE_F8},
    {"F9", SDL_SCANCODE_F9},
    {"F10", SDL_SCANCODE_F10},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
    {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
    {"Numpad7", SDL_SCANCODE_KP_7},
    {"Numpad8", SDL_SCANCODE_KP_8},
    {"Numpad9", SDL_SCANCODE_KP_9},
    {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
    {"Numpad4", SDL_SCANCODE_KP_4},
    {"Numpad5", SDL_SCANCODE_KP_5},
    {"Numpad6", SDL_SCANCODE_KP_6},
    {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
    {"Numpad1", SDL_SCANCODE_KP_1},
    {"Numpad2", SDL_SCANCODE_KP_2},
    {"Numpad3", SDL_SCANCODE_KP_3},
    {"Numpad0", SDL_SCANCODE_KP_0},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
    {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
    {"F11", SDL_SCANCODE_F11},
    {"F12", SDL_SCANCODE_F12},
    {"NumpadEqual", SDL_SCANCODE_KP_EQUALS},
    {"F13", SDL_SCANCODE_F13},
    {"F14", SDL_SCANCODE_F14},
    {"F15", SDL_SCANCODE_F15},
    {"F16", SDL_SCANCODE_F16},
    {"F17", SDL_SCANCODE_F17},
    {"F18", SDL_SCANCODE_F18},
    {"F19", SDL_SCANCODE_F19},
    {"F20", SDL_SCANCODE_F20},
    {"F21", SDL_SCANCODE_F21},
    {"F22", SDL_SCANCODE_F22},
    {"F23", SDL_SCANCODE_F23},
    {"F24", SDL_SCANCODE_F24},
    {"KanaMode", SDL_SCANCODE_INTERNATIONAL2},
    {"IntlRo", SDL_SCANCODE_INTERNATIONAL1},
    {"Convert", SDL_SCANCODE_INTERNATIONAL4},
    {"NonConvert", SDL_SCANCODE_INTERNATIONAL5},
    {"IntlYen", SDL_SCANCODE_INTERNATIONAL3},
    {"MediaTrackPrevious", SDL_SCANCODE_AUDIOPREV},
    {"MediaTrackNext", SDL_SCANCODE_AUDIONEXT},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
    {"ControlRight", SDL_SCANCODE_RCTRL},
    {"AudioVolumeMute", SDL_SCANCODE_AUDIOMUTE},
    {"VolumeMute", SDL_SCANCODE_AUDIOMUTE},
    {"LaunchApp2", SDL_SCANCODE_CALCULATOR},
    {"MediaPlayPause", SDL_SCANCODE_AUDIOPLAY},
    {"MediaStop", SDL_SCANCODE_AUDIOSTOP},
    {"AudioVolumeDown", SDL_SCANCODE_VOLUMEDOWN},
    {"VolumeDown", SDL_SCANCODE_VOLUMEDOWN},
    {"AudioVolumeUp", SDL_SCANCODE_VOLUMEUP},
    {"VolumeUp", SDL_SCANCODE_VOLUMEUP},
    {"BrowserHome", SDL_SCANCODE_AC_HOME},
    {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
    {"PrintScreen", SDL_SCANCODE_PRINTSCREEN},
    {"AltRight", SDL_SCANCODE_RALT},
    {"Pause", SDL_SCANCODE_PAUSE},
    {"Home", SDL_SCANCODE_HOME},
    {"ArrowUp", SDL_SCANCODE_UP},
    {"PageUp", SDL_SCANCODE_PAGEUP},
    {"ArrowLeft", SDL_SCANCODE_LEFT},
    {"ArrowRight", SDL_SCANCODE_RIGHT},
    {"End", SDL_SCANCODE_END},
    {"ArrowDown", SDL_SCANCODE_DOWN},
    {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"Insert", SDL_SCANCODE_INSERT},
    {"Delete", SDL_SCANCODE_DELETE},
    {"MetaLeft", SDL_SCANCODE_LGUI},
    {"OSLeft", SDL_SCANCODE_LGUI},
    {"MetaRight", SDL_SCANCODE_RGUI},
    {"OSRight", SDL_SCANCODE_RGUI},
    {"ContextMenu", SDL_SCANCODE_APPLICATION},
    {"Power", SDL_SCANCODE_POWER},
    {"Sleep", SDL_SCANCODE_SLEEP},
    {"BrowserSearch", SDL_SCANCODE_AC_SEARCH},
    {"BrowserFavorites", SDL_SCANCODE_AC_BOOKMARKS},
    {"BrowserRefresh", SDL_SCANCODE_AC_REFRESH},
    {"BrowserStop", SDL_SCANCODE_AC_STOP},
    {"BrowserForward", SDL_SCANCODE_AC_FORWARD},
    {"BrowserBack", SDL_SCANCODE_AC_BACK},
    {"LaunchApp1", SDL_SCANCODE_COMPUTER},
    {"LaunchMail", SDL_SCANCODE_MAIL},
    {"MediaSelect", SDL_SCANCODE_MEDIASELECT},
};

// Taken from the table, so a new row needs no change here; an int, to compare with WebKeyCode's
// signed index.
constexpr int WebKeyNameCount = int(sizeof WebKeyNames / sizeof WebKeyNames[0]);

}  // namespace

// A linear search from the top of the table; the order of the rows does not affect the result
// while the names are unique.
SDL_Scancode WebScancode(const char* code) {
    // strcmp must not be given a null pointer, so this test has to come before the loop.
    if (code == nullptr) return SDL_SCANCODE_UNKNOWN;
    for (const WebKeyName& k : WebKeyNames)
        if (std::strcmp(k.code, code) == 0) return k.key;
    return SDL_SCANCODE_UNKNOWN;
}

// Index 0 is the first row and WebKeyNameCount - 1 the last; a negative index also gives nullptr.
// A caller can count up from 0 until nullptr to list the names. The strings are literals: they
// last as long as the program and are not to be freed.
const char* WebKeyCode(int index) { return index >= 0 && index < WebKeyNameCount ? WebKeyNames[index].code : nullptr; }

// Each bit is tested by itself, so they combine freely and unknown bits are dropped: 9 (WebShift +
// WebCapsLock) gives KMOD_LSHIFT | KMOD_CAPS.
uint16_t WebKeyMod(unsigned modifiers) {
    uint16_t mod = KMOD_NONE;
    // The page's bit does not tell left from right, so Shift, Ctrl and Alt are given as the left
    // key even when the right one is held. The key itself keeps its side, through its scan code.
    if (modifiers & WebShift) mod |= KMOD_LSHIFT;
    if (modifiers & WebCtrl) mod |= KMOD_LCTRL;
    if (modifiers & WebAlt) mod |= KMOD_LALT;
    if (modifiers & WebCapsLock) mod |= KMOD_CAPS;
    if (modifiers & WebNumLock) mod |= KMOD_NUM;
    return mod;
}

// A name not in the table still updates the modifiers and goes on as SDL_SCANCODE_UNKNOWN. nowNs
// must come from the same clock as the one given to WebKeyRepeats.
KeyOutcome WebKeyDown(WebKeyboard& k, const char* code, unsigned modifiers, int64_t nowNs, KeySignals& out) {
    // Replaced whole, not merged, so a modifier released unseen by the page is put right by the
    // next event. Set first, as the call below reads it.
    k.mod = WebKeyMod(modifiers);
    return HostKeyDown(k.keys, WebScancode(code), k.mod, nowNs, out);
}

void WebKeyUp(WebKeyboard& k, const char* code, unsigned modifiers, KeySignals& out) {
    // HostKeyUp takes no modifiers; they are stored for the repeats of a key still held. With A
    // and Shift down, letting go of Shift with modifiers 0 leaves KMOD_NONE for A's next repeats.
    k.mod = WebKeyMod(modifiers);
    HostKeyUp(k.keys, WebScancode(code), out);
}

// A repeat has no page event of its own, so it takes the modifiers of the latest key down or up.
void WebKeyRepeats(WebKeyboard& k, int64_t nowNs, KeySignals& out) { TypematicRepeats(k.keys, nowNs, k.mod, out); }

// k.mod is left as it was; the next key event overwrites it.
void WebReleaseAllKeys(WebKeyboard& k, KeySignals& out) { ReleaseAllKeys(k.keys, out); }
