// sdl.cpp - the PC's screen and keyboard in a window, at the VGA's own 70.086 Hz.
//
// Everything runs on the game's one thread. A read of the status port that
// would see the retrace bit unchanged sleeps until it changes (pacing.h),
// handling the window's events meanwhile, so key events become scan codes and
// BIOS strokes as they arrive, as the keyboard interrupt made them. The read
// that sees a retrace begin puts VideoMemory, which ShowBuffer has just filled,
// on the screen.
//
// Two ways to the screen, chosen once when the first window opens:
//   window surface - the picture is scaled on the CPU into the window's own
//                    pixels (SDL_GetWindowSurface, no GPU), and only the rows
//                    that changed since the last frame are redrawn and sent.
//   renderer       - SDL's accelerated renderer scales the picture on the GPU.
// The renderer is used when the user names one (SDL_RENDER_DRIVER) or when the
// accelerated renderer runs on real graphics hardware. A software rasteriser
// (llvmpipe and the like) behind OpenGL costs several times the CPU of the
// window surface at 70 Hz, so without a GPU the window surface is used.
//
// The 320x200 picture is shown at 4:3, centred with black borders. It is
// enlarged by the largest whole factor on each axis with nearest neighbour
// sampling, and what remains to the window's size is a linear stretch of less
// than two, so pixels stay sharp and rows of equal height.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/convert.h"
#include "platform/pacing.h"
#include "platform/platform.h"

// ---------------------------------------------------------------- state

enum PresentPath : uint8_t { PathUndecided, PathSurface, PathRenderer };

// One axis of the scaling: for each pixel of the window, the source pixel(s)
// it shows and the weight (0 to 256) of the second one.
struct ScaleAxis {
    std::vector<uint16_t> first;
    std::vector<uint16_t> second;
    std::vector<uint16_t> weight;
};

struct HostWindow {
    bool videoUp;
    PresentPath path;
    SDL_Window* window;
    // window surface
    SDL_Surface* surface;  // null when it has to be fetched again (after a resize)
    SDL_Surface* staging;  // 32-bit picture when the window's pixels are of another kind
    // renderer
    SDL_Renderer* renderer;
    SDL_Texture* frame;   // 320x200, streaming
    SDL_Texture* scaled;  // whole multiple of 320x200, render target; null when not needed
    // layout for the current window size
    bool layoutValid;
    int width, height;
    SDL_Rect picture;  // where the 4:3 picture goes
    ScaleAxis across, down;
    std::vector<uint32_t> rows;  // each source row scaled across, 200 x picture.w
    std::vector<SDL_Rect> runs;
    // colours
    uint32_t lut[256];
    bool lutValid;
    uint32_t lutWrites;  // Vga.colourWrites when lut was built
    uint32_t lutFormat;
    // the frame last put on screen, to find the rows that changed
    uint8_t shown[ScreenBytes];
    bool redrawAll;
    bool quitRequested;
    int64_t pumpedNs;  // when the events were last taken
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* x11;  // the X server's connection, to sleep on when the window is X11's
#endif
};
static HostWindow Host;

// ---------------------------------------------------------------- keyboard

enum KeyFlag : uint8_t {
    KeyExtended = 1,  // sent with the E0 prefix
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
    SDL_Scancode code;
    KeyInfo key;
};

// A US keyboard, as the BIOS of a PC knew it.
static const KeyMapping KeyMappings[] = {
    {SDL_SCANCODE_ESCAPE, {0x01, 0, 27, 27}},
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
    {SDL_SCANCODE_RETURN, {0x1C, 0, 13, 13}},
    {SDL_SCANCODE_LCTRL, {0x1D, KeyNoStroke, 0, 0}},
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
    {SDL_SCANCODE_LSHIFT, {0x2A, KeyNoStroke, 0, 0}},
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
    {SDL_SCANCODE_RSHIFT, {0x36, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x37, 0, '*', '*'}},
    {SDL_SCANCODE_LALT, {0x38, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_SPACE, {0x39, 0, ' ', ' '}},
    {SDL_SCANCODE_CAPSLOCK, {0x3A, KeyNoStroke, 0, 0}},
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
    {SDL_SCANCODE_NUMLOCKCLEAR, {0x45, KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_SCROLLLOCK, {0x46, KeyNoStroke, 0, 0}},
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
    {SDL_SCANCODE_KP_ENTER, {0x1C, KeyExtended, 13, 13}},
    {SDL_SCANCODE_RCTRL, {0x1D, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_MUTE, {0x20, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AUDIOMUTE, {0x20, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_CALCULATOR, {0x21, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AUDIOPLAY, {0x22, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AUDIOSTOP, {0x24, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_VOLUMEDOWN, {0x2E, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_VOLUMEUP, {0x30, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_AC_HOME, {0x32, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_KP_DIVIDE, {0x35, KeyExtended, '/', '/'}},
    {SDL_SCANCODE_PRINTSCREEN, {0x37, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_RALT, {0x38, KeyExtended | KeyNoStroke, 0, 0}},
    {SDL_SCANCODE_PAUSE, {0x45, KeyNoStroke | KeyNoRepeat, 0, 0}},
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

// The keyboard's typematic repeat as the BIOS sets it up: 500 ms, 10.9 per second.
constexpr int64_t TypematicDelayNs = 500000000;
constexpr int64_t TypematicPeriodNs = int64_t(1e9 / 10.9);

struct HostKeyboard {
    bool tableBuilt;
    KeyInfo table[SDL_NUM_SCANCODES];
    bool down[SDL_NUM_SCANCODES];
    bool swallowed[SDL_NUM_SCANCODES];  // Alt+Enter: its release goes nowhere either
    bool breakDown;                     // Pause went down with Ctrl: it was Ctrl-Break
    SDL_Scancode repeating;             // the key the keyboard repeats; UNKNOWN for none
    int64_t nextRepeatNs;
    // For the latency figures: when the strokes that no KeyWaiting has found
    // yet arrived, and those that were found and wait for their frame.
    std::vector<int64_t> unseen;
    std::vector<int64_t> seen;
};
static HostKeyboard Keys;

static void BuildKeyTable() {
    if (Keys.tableBuilt) return;
    for (const KeyMapping& m : KeyMappings) Keys.table[m.code] = m.key;
    Keys.tableBuilt = true;
}

// What Ctrl with a key that is not a letter types.
struct CtrlCode {
    char normal;
    uint8_t ch;
};
static const CtrlCode CtrlCodes[] = {
    {'[', 0x1B}, {'\\', 0x1C}, {']', 0x1D}, {'6', 0x1E}, {'-', 0x1F},
    {'2', 0},    {13, 10},     {8, 0x7F},   {27, 27},    {' ', ' '},
};

// The character code the BIOS stores for the key with these shift states;
// -1 when it stores no stroke.
static int StrokeChar(SDL_Scancode code, const KeyInfo& key, uint16_t mod) {
    if (key.flags & KeyNoStroke) return -1;
    const bool shift = mod & KMOD_SHIFT;
    const bool ctrl = mod & KMOD_CTRL;
    const bool alt = mod & KMOD_ALT;
    char c = shift ? key.shifted : key.normal;
    if ((key.flags & KeyLetter) && (mod & KMOD_CAPS)) c = shift ? key.normal : key.shifted;
    if (key.flags & KeyPad) {
        const bool digits = ((mod & KMOD_NUM) != 0) != shift;
        if (!digits) return code == SDL_SCANCODE_KP_5 ? -1 : 0;  // cursor keys; the centre types nothing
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

static void SendMake(const KeyInfo& key, int ch) {
    if (key.flags & KeyExtended) KeyboardPress(0xE0, 0, false);
    KeyboardPress(key.make, ch < 0 ? 0 : uint8_t(ch), ch >= 0);
}

static void SendBreak(const KeyInfo& key) {
    if (key.flags & KeyExtended) KeyboardPress(0xE0, 0, false);
    KeyboardRelease(key.make);
}

static void ToggleFullscreen();

static void HostKeyDown(const SDL_KeyboardEvent& e, int64_t now) {
    const SDL_Scancode code = e.keysym.scancode;
    if (e.repeat || code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES) return;
    if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (e.keysym.mod & KMOD_ALT)) {
        Keys.swallowed[code] = true;
        ToggleFullscreen();
        return;
    }
    const KeyInfo& key = Keys.table[code];
    if (key.make == 0 || Keys.down[code]) return;
    Keys.down[code] = true;
    Keys.repeating = (key.flags & KeyNoRepeat) ? SDL_SCANCODE_UNKNOWN : code;
    Keys.nextRepeatNs = now + TypematicDelayNs;
    if (code == SDL_SCANCODE_PAUSE) {
        Keys.breakDown = e.keysym.mod & KMOD_CTRL;
        if (Keys.breakDown) {
            KeyboardPress(0xE0, 0, false);
            KeyboardPress(0x46, 0, false);
            KeyboardCtrlBreak();
        } else {
            // Pause sends its make and break at once, and nothing when released.
            for (uint8_t b : {0xE1, 0x1D, 0x45, 0xE1}) KeyboardPress(b, 0, false);
            KeyboardRelease(0x1D);
            KeyboardRelease(0x45);
        }
        return;
    }
    if (code == SDL_SCANCODE_PRINTSCREEN) {
        KeyboardPress(0xE0, 0, false);  // the enhanced keyboard's fake shift comes first
        KeyboardPress(0x2A, 0, false);
    }
    const int ch = StrokeChar(code, key, e.keysym.mod);
    SendMake(key, ch);
    if (ch >= 0 && Stats.enabled) Keys.unseen.push_back(now);
}

static void HostKeyUp(const SDL_KeyboardEvent& e) {
    const SDL_Scancode code = e.keysym.scancode;
    if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES) return;
    if (Keys.swallowed[code]) {
        Keys.swallowed[code] = false;
        return;
    }
    if (!Keys.down[code]) return;
    Keys.down[code] = false;
    if (Keys.repeating == code) Keys.repeating = SDL_SCANCODE_UNKNOWN;
    if (code == SDL_SCANCODE_PAUSE) {
        if (Keys.breakDown) {
            KeyboardPress(0xE0, 0, false);
            KeyboardRelease(0x46);
        }
        return;
    }
    SendBreak(Keys.table[code]);
    if (code == SDL_SCANCODE_PRINTSCREEN) {
        KeyboardPress(0xE0, 0, false);
        KeyboardRelease(0x2A);
    }
}

// The window lost the keyboard: every key it holds comes up.
static void ReleaseAllKeys() {
    for (int code = 0; code < SDL_NUM_SCANCODES; code++) {
        Keys.swallowed[code] = false;
        if (!Keys.down[code]) continue;
        SDL_KeyboardEvent up{};
        up.keysym.scancode = SDL_Scancode(code);
        HostKeyUp(up);
    }
    Keys.repeating = SDL_SCANCODE_UNKNOWN;
}

static void TypematicRepeats(int64_t now) {
    while (Keys.repeating != SDL_SCANCODE_UNKNOWN && now >= Keys.nextRepeatNs) {
        const KeyInfo& key = Keys.table[Keys.repeating];
        SendMake(key, StrokeChar(Keys.repeating, key, uint16_t(SDL_GetModState())));
        Keys.nextRepeatNs += TypematicPeriodNs;
    }
}

// ---------------------------------------------------------------- layout and colours

static void BuildAxis(ScaleAxis& axis, int length, int source) {
    const int factor = std::max(1, length / source);
    const int inner = source * factor;  // the whole-factor enlargement
    axis.first.assign(length, 0);
    axis.second.assign(length, 0);
    axis.weight.assign(length, 0);
    for (int o = 0; o < length; o++) {
        const double u = std::max(0.0, (o + 0.5) * inner / length - 0.5);
        const int i0 = std::min(int(u), inner - 1);
        const int i1 = std::min(i0 + 1, inner - 1);
        const int w = int(std::lround((u - i0) * 256));
        const int s0 = i0 / factor, s1 = i1 / factor;
        // Inside one enlarged pixel there is nothing to blend.
        const bool blend = s0 != s1 && w > 0;
        axis.first[o] = uint16_t(w >= 256 ? s1 : s0);
        axis.second[o] = uint16_t(blend && w < 256 ? s1 : axis.first[o]);
        axis.weight[o] = uint16_t(blend && w < 256 ? w : 0);
    }
}

static void Layout(int width, int height) {
    Host.width = width;
    Host.height = height;
    int w, h;
    if (int64_t(width) * 3 >= int64_t(height) * 4) {
        h = height;
        w = std::min(width, (height * 4 + 1) / 3);
    } else {
        w = width;
        h = std::min(height, (width * 3 + 2) / 4);
    }
    Host.picture = {(width - w) / 2, (height - h) / 2, w, h};
    if (Host.path == PathSurface) {
        BuildAxis(Host.across, w, ScreenWidth);
        BuildAxis(Host.down, h, ScreenHeight);
        Host.rows.assign(size_t(ScreenHeight) * w, 0);
    }
    Host.layoutValid = true;
    Host.redrawAll = true;
}

static void InvalidateLayout() {
    Host.surface = nullptr;
    Host.layoutValid = false;
    Host.redrawAll = true;
}

// 6-bit DAC components to 8 bits, so that 63 is full intensity.

static void UpdateLut(const SDL_PixelFormat* format) {
    if (Host.lutValid && Host.lutWrites == Vga.colourWrites && Host.lutFormat == format->format) return;
    for (int i = 0; i < 256; i++) {
        const uint8_t* c = &Vga.colourTable[i * 3];
        Host.lut[i] = SDL_MapRGB(format, DacTo8Bit(c[0]), DacTo8Bit(c[1]), DacTo8Bit(c[2]));
    }
    Host.lutValid = true;
    Host.lutWrites = Vga.colourWrites;
    Host.lutFormat = format->format;
    Host.redrawAll = true;
}

// Mixes two pixels whose channels are whole bytes; w is b's share of 256.
// 32-bit pixels whose channels are each one byte can be blended as they are.
static bool BytewiseFormat(const SDL_PixelFormat* f) {
    if (f->BytesPerPixel != 4) return false;
    for (uint32_t mask : {f->Rmask, f->Gmask, f->Bmask, f->Amask})
        if (mask != 0 && mask != 0xFF && mask != 0xFF00 && mask != 0xFF0000 && mask != 0xFF000000) return false;
    return true;
}

// ---------------------------------------------------------------- presenting

// The columns [x0, x1) in which row y differs from the frame on screen.
static bool ChangedColumns(int y, int& x0, int& x1) {
    const uint8_t* now = VideoMemory + y * ScreenWidth;
    const uint8_t* before = Host.shown + y * ScreenWidth;
    if (std::memcmp(now, before, ScreenWidth) == 0) return false;
    x0 = 0;
    while (now[x0] == before[x0]) x0++;
    x1 = ScreenWidth;
    while (now[x1 - 1] == before[x1 - 1]) x1--;
    return true;
}

static void PresentSurface() {
    if (!Host.surface) {
        Host.surface = SDL_GetWindowSurface(Host.window);
        if (!Host.surface) return;
        if (Host.staging) SDL_FreeSurface(Host.staging);
        Host.staging = nullptr;
        if (!BytewiseFormat(Host.surface->format)) {
            Host.staging =
                SDL_CreateRGBSurfaceWithFormat(0, Host.surface->w, Host.surface->h, 32, SDL_PIXELFORMAT_RGB888);
            if (!Host.staging) {
                Host.surface = nullptr;
                return;
            }
        }
        Layout(Host.surface->w, Host.surface->h);
    }
    SDL_Surface* target = Host.staging ? Host.staging : Host.surface;
    UpdateLut(target->format);

    // Only what changed is scaled and sent: the needle and the status line
    // are a small part of the picture.
    bool dirty[ScreenHeight];
    int sx0 = ScreenWidth, sx1 = 0;
    for (int y = 0; y < ScreenHeight; y++) {
        int x0 = 0, x1 = ScreenWidth;
        dirty[y] = Host.redrawAll || ChangedColumns(y, x0, x1);
        if (!dirty[y]) continue;
        sx0 = std::min(sx0, x0);
        sx1 = std::max(sx1, x1);
    }
    if (sx0 >= sx1) return;  // the screen shows this frame already

    const SDL_Rect& pic = Host.picture;
    const int w = pic.w;
    const uint16_t* first = Host.across.first.data();
    const uint16_t* second = Host.across.second.data();
    const uint16_t* weight = Host.across.weight.data();
    int ox0 = w, ox1 = 0;  // the window columns that show those source columns
    for (int o = 0; o < w; o++) {
        if (second[o] < sx0 || first[o] >= sx1) continue;
        ox0 = std::min(ox0, o);
        ox1 = o + 1;
    }
    for (int y = 0; y < ScreenHeight; y++) {
        if (!dirty[y]) continue;
        const uint8_t* src = VideoMemory + y * ScreenWidth;
        ScaleRow(src, &Host.rows[size_t(y) * w], ox0, ox1, first, second, weight, Host.lut);
        std::memcpy(Host.shown + y * ScreenWidth, src, ScreenWidth);
    }

    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    if (Host.redrawAll) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    std::vector<SDL_Rect>& runs = Host.runs;  // the changed part of the window, as rectangles to send
    runs.clear();
    uint8_t* pixels = static_cast<uint8_t*>(target->pixels);
    const int span = ox1 - ox0;
    for (int oy = 0; oy < pic.h; oy++) {
        const int s0 = Host.down.first[oy], s1 = Host.down.second[oy];
        const uint32_t wy = Host.down.weight[oy];
        if (!dirty[s0] && !(wy && dirty[s1])) continue;
        uint32_t* dst = reinterpret_cast<uint32_t*>(pixels + size_t(pic.y + oy) * target->pitch) + pic.x + ox0;
        const uint32_t* a = &Host.rows[size_t(s0) * w + ox0];
        if (wy == 0) {
            std::memcpy(dst, a, size_t(span) * 4);
        } else {
            const uint32_t* b = &Host.rows[size_t(s1) * w + ox0];
            for (int x = 0; x < span; x++) dst[x] = BlendPixels(a[x], b[x], wy);
        }
        if (!runs.empty() && runs.back().y + runs.back().h == pic.y + oy)
            runs.back().h++;
        else
            runs.push_back({pic.x + ox0, pic.y + oy, span, 1});
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);

    if (Host.staging) {
        if (Host.redrawAll) {
            SDL_BlitSurface(Host.staging, nullptr, Host.surface, nullptr);
        } else {
            for (SDL_Rect r : runs) {
                SDL_Rect to = r;
                SDL_BlitSurface(Host.staging, &r, Host.surface, &to);
            }
        }
    }
    const bool sent = Host.redrawAll ? SDL_UpdateWindowSurface(Host.window) == 0
                                     : SDL_UpdateWindowSurfaceRects(Host.window, runs.data(), int(runs.size())) == 0;
    Host.redrawAll = !sent;
    if (!sent) Host.surface = nullptr;  // resized under us: fetch it again next time
}

static void DestroyTextures() {
    if (Host.scaled) SDL_DestroyTexture(Host.scaled);
    if (Host.frame) SDL_DestroyTexture(Host.frame);
    Host.scaled = nullptr;
    Host.frame = nullptr;
}

static bool MakeTextures() {
    DestroyTextures();
    Host.frame = SDL_CreateTexture(Host.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                   ScreenHeight);
    if (!Host.frame) return false;
    SDL_SetTextureScaleMode(Host.frame, SDL_ScaleModeNearest);
    const SDL_Rect& pic = Host.picture;
    const int kx = std::max(1, pic.w / ScreenWidth), ky = std::max(1, pic.h / ScreenHeight);
    if ((kx * ScreenWidth != pic.w || ky * ScreenHeight != pic.h) && SDL_RenderTargetSupported(Host.renderer)) {
        Host.scaled = SDL_CreateTexture(Host.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                        kx * ScreenWidth, ky * ScreenHeight);
        if (Host.scaled) SDL_SetTextureScaleMode(Host.scaled, SDL_ScaleModeLinear);
    }
    Host.redrawAll = true;
    return true;
}

static void PresentRenderer() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(Host.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
    if (!Host.layoutValid || w != Host.width || h != Host.height || !Host.frame) {
        Layout(w, h);
        if (!MakeTextures()) return;
    }
    static SDL_PixelFormat* argb = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    UpdateLut(argb);
    if (!Host.redrawAll && std::memcmp(VideoMemory, Host.shown, ScreenBytes) == 0) return;
    void* pixels;
    int pitch;
    if (SDL_LockTexture(Host.frame, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < ScreenHeight; y++) {
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * pitch);
        ConvertRow(VideoMemory + y * ScreenWidth, out, ScreenWidth, Host.lut);
    }
    SDL_UnlockTexture(Host.frame);
    std::memcpy(Host.shown, VideoMemory, ScreenBytes);
    SDL_Texture* picture = Host.frame;
    if (Host.scaled && SDL_SetRenderTarget(Host.renderer, Host.scaled) == 0) {
        SDL_RenderCopy(Host.renderer, Host.frame, nullptr, nullptr);
        SDL_SetRenderTarget(Host.renderer, nullptr);
        picture = Host.scaled;
    }
    SDL_SetRenderDrawColor(Host.renderer, 0, 0, 0, 255);
    SDL_RenderClear(Host.renderer);
    SDL_RenderCopy(Host.renderer, picture, nullptr, &Host.picture);
    SDL_RenderPresent(Host.renderer);
    Host.redrawAll = false;
}

static void TakeEvents();

// A retrace begins: the frame goes on screen, unless nobody can see it.
static void FrameBegins() {
    if (!Host.window) return;
    StatsFrameShown(ClockNs());
    const uint32_t flags = SDL_GetWindowFlags(Host.window);
    if (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) {
        Host.redrawAll = true;
    } else if (Host.path == PathRenderer) {
        PresentRenderer();
    } else {
        PresentSurface();
    }
    // Presenting reads the server's replies, and with them any events.
    TakeEvents();
    const int64_t now = ClockNs();
    if (Stats.enabled) {
        for (int64_t t : Keys.seen) Stats.latencyNs.push_back(now - t);
        Keys.seen.clear();
    }
}

// ---------------------------------------------------------------- events

static void HandleEvent(const SDL_Event& e, int64_t now) {
    switch (e.type) {
        case SDL_KEYDOWN:
            HostKeyDown(e.key, now);
            break;
        case SDL_KEYUP:
            HostKeyUp(e.key);
            break;
        case SDL_QUIT:
            Host.quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    Host.quitRequested = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    InvalidateLayout();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    Host.redrawAll = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    ReleaseAllKeys();
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
            Host.redrawAll = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            DestroyTextures();
            break;
        default:
            break;
    }
}

static void PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e, ClockNs());
    Host.pumpedNs = ClockNs();
    TypematicRepeats(Host.pumpedNs);
}

// Whether the window may have events: on X11 the connection is asked, which
// costs less than a round of SDL's pump; elsewhere always.
static bool EventsWaiting() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (Host.x11) {
        if (QLength(Host.x11) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
        pollfd connection = {ConnectionNumber(Host.x11), POLLIN, 0};
        return poll(&connection, 1, 0) != 0;
    }
#endif
    return true;
}

// Takes the window's events when there are any, and ten times a second in any
// case: SDL turns signals into events only while it pumps.
static void TakeEvents() {
    if (EventsWaiting() || ClockNs() - Host.pumpedNs > 100000000)
        PumpEvents();
    else
        TypematicRepeats(ClockNs());
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Sleeps on the X server's connection until t or until it has something to say.
static void WaitOnX11(int64_t t) {
    for (;;) {
        const int64_t now = ClockNs();
        if (now >= t) return;
        // Events already read from the connection would not wake the poll.
        if (QLength(Host.x11) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
            PumpEvents();
            continue;
        }
        pollfd connection = {ConnectionNumber(Host.x11), POLLIN, 0};
        const timespec timeout = {time_t((t - now) / 1000000000), long((t - now) % 1000000000)};
        const int ready = ppoll(&connection, 1, &timeout, nullptr);
        if (ready < 0 && errno != EINTR) {
            SleepUntilNs(t);  // the connection is gone; the next pump will say so
            return;
        }
        if (ready != 0) PumpEvents();  // events, or a signal that SDL turns into one
    }
}
#endif

// Sleeps until t, taking the window's events as they come.
static void WaitUntil(int64_t t) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (Host.window && Host.x11) {
        WaitOnX11(t);
        return;
    }
#endif
    for (;;) {
        const int64_t now = ClockNs();
        if (now >= t) return;
        // The last millisecond is slept precisely; SDL waits in whole ones.
        const int64_t ms = (t - now) / 1000000 - 1;
        if (!Host.window || ms < 1) {
            SleepUntilNs(t);
            return;
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, int(ms))) HandleEvent(e, ClockNs());
    }
}

// ---------------------------------------------------------------- the window

[[noreturn]] static void NoDisplay(std::string why) {
    for (char& c : why)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "splash: no display to open a window on (%s); splash-headless runs without one\n",
                 why.c_str());
    Stats.enabled = false;  // that line is all there is to say
    ExitProgram(1);
}

// Why no driver could open a display, as the user can mend it.
static std::string MissingDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return std::string("cannot reach DISPLAY ") + display;
    return "DISPLAY is not set";
}

// A driver worth trying: one that shows something (evdev is the dummy with a
// keyboard), and Wayland only where a compositor could be (libwayland complains on
// standard error when it has no runtime folder to look in).
static bool DriverWorthTrying(const char* name) {
    for (const char* blind : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(name, blind) == 0) return false;
    if (std::strcmp(name, "wayland") == 0) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        return (runtime && *runtime) || (wayland && wayland[0] == '/');
    }
    return true;
}

static void StartVideo() {
    if (Host.videoUp) return;
    if (std::getenv("SDL_VIDEODRIVER")) {
        // The user's choice, offscreen and dummy included.
        if (SDL_Init(SDL_INIT_VIDEO) != 0) NoDisplay(std::string("SDL: ") + SDL_GetError());
    } else {
        // SDL would fall back silently to a driver that shows nothing.
        bool up = false;
        for (int i = 0; i < SDL_GetNumVideoDrivers() && !up; i++) {
            const char* name = SDL_GetVideoDriver(i);
            if (!name || !DriverWorthTrying(name)) continue;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
            up = SDL_Init(SDL_INIT_VIDEO) == 0;
        }
        if (!up) NoDisplay(MissingDisplay());
    }
    Host.videoUp = true;
}

// An accelerated renderer on graphics hardware, not a rasteriser on the CPU.
static bool RendererOnHardware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return std::strcmp(info.name, "software") != 0;
    using GetStringFunction = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetStringFunction>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned GlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(GlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software", "SwiftShader"})
        if (std::strstr(name, software)) return false;
    return true;
}

static PresentPath ChoosePath() {
    if (std::getenv("SDL_RENDER_DRIVER")) return PathRenderer;
#if defined(__linux__)
    // No graphics device: any OpenGL is a rasteriser, and not worth starting to find out.
    if (access("/dev/dri", F_OK) != 0 && access("/dev/nvidiactl", F_OK) != 0) return PathSurface;
#endif
    SDL_Window* probe = SDL_CreateWindow("Splash", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = probe ? SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    const bool hardware = renderer && RendererOnHardware(renderer);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (probe) SDL_DestroyWindow(probe);
    return hardware ? PathRenderer : PathSurface;
}

// The largest 4:3 window up to 960x720 that leaves room on the screen.
static void DefaultWindowSize(int& w, int& h) {
    w = 960;
    h = 720;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    const int maxW = usable.w * 9 / 10, maxH = usable.h * 9 / 10;
    for (int k = 3; k >= 1; k--) {
        if (ScreenWidth * k <= maxW && 240 * k <= maxH) {
            w = ScreenWidth * k;
            h = 240 * k;
            return;
        }
    }
    if (int64_t(maxW) * 3 >= int64_t(maxH) * 4) {
        h = std::max(maxH, 3);
        w = h * 4 / 3;
    } else {
        w = std::max(maxW, 4);
        h = w * 3 / 4;
    }
}

static void OpenWindow() {
    if (Host.window) return;
    StartVideo();
    if (Host.path == PathUndecided) Host.path = ChoosePath();
    // The window's own pixels, not a renderer behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int w, h;
    DefaultWindowSize(w, h);
    Host.window =
        SDL_CreateWindow("Splash", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!Host.window) NoDisplay(std::string("SDL: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(Host.window, ScreenWidth, 240);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Host.x11 =
        SDL_GetWindowWMInfo(Host.window, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.display : nullptr;
#endif
    if (Host.path == PathRenderer) {
        Host.renderer = SDL_CreateRenderer(Host.window, -1, 0);
        if (!Host.renderer) Host.path = PathSurface;
    }
    InvalidateLayout();
}

static void CloseWindow() {
    ReleaseAllKeys();
    DestroyTextures();
    if (Host.renderer) SDL_DestroyRenderer(Host.renderer);
    if (Host.staging) SDL_FreeSurface(Host.staging);
    if (Host.window) SDL_DestroyWindow(Host.window);
    Host.renderer = nullptr;
    Host.staging = nullptr;
    Host.surface = nullptr;
    Host.window = nullptr;
    Host.layoutValid = false;
}

static void ToggleFullscreen() {
    if (!Host.window) return;
    const bool full = SDL_GetWindowFlags(Host.window) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(Host.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    InvalidateLayout();
}

// ---------------------------------------------------------------- the platform operations

void SetGraphicsMode() {
    if (!Stats.enabled) {
        const char* stats = std::getenv("SPLASH_STATS");
        Stats.enabled = stats && *stats && std::strcmp(stats, "0") != 0;
    }
    BuildKeyTable();
    Vga.mode = ModeGraphics;
    std::memset(VideoMemory, 0, ScreenBytes);
    OpenWindow();
    StartRetraceTimer(ClockNs());
}

void SetTextMode() {
    Vga.mode = ModeText;
    CloseWindow();
}

uint8_t ReadDisplayStatus() {
    const int64_t now = ClockNs();
    const StatusRead r = ReadRetraceStatus(now);
    if (r.atNs > now) WaitUntil(r.atNs);
    if (r.began) FrameBegins();
    return r.status;
}

void BackendPollKeyboard(KeyboardAccess access) {
    // The reads of one frame come within microseconds; one look at the
    // window's events serves them all.
    if (Host.window && ClockNs() - Host.pumpedNs > 500000) TakeEvents();
    if (access == AccessBuffer) {
        // The strokes this test finds; their frame is the next one shown.
        if (KeyboardStrokesWaiting() > 0 && !Keys.unseen.empty()) {
            Keys.seen.insert(Keys.seen.end(), Keys.unseen.begin(), Keys.unseen.end());
            Keys.unseen.clear();
        }
    } else if (Host.quitRequested) {
        KeyboardPress(1, 27, false);  // the close button is Escape to the game
    }
}

void ExitProgram(uint8_t status) {
    StatsReport("splash", true);
    CloseWindow();
    SDL_Quit();  // also after a failed start, which leaves some of SDL up
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}
