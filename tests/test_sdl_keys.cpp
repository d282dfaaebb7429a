// The window's keys as the PC's keyboard and BIOS saw them: what reaches port
// 60h, which stroke is stored, and the typematic repeat. No display needed.
#include <gtest/gtest.h>

#include <string>

#include "host/sdl/sdl_keys.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"

namespace {

KeySignal Code(uint8_t c) { return {SignalCode, c, 0}; }
KeySignal Stroke(uint8_t c, uint8_t ch) { return {SignalStroke, c, ch}; }
KeySignal Release(uint8_t c) { return {SignalRelease, c, 0}; }
KeySignal Break() { return {SignalCtrlBreak, 0, 0}; }

std::string Show(const KeySignals& s) {
    std::string out;
    const char* kinds[] = {"code", "stroke", "release", "break"};
    for (const KeySignal& k : s) {
        char one[32];
        std::snprintf(one, sizeof one, "%s %02X/%02X; ", kinds[k.kind], k.code, k.ch);
        out += one;
    }
    return out;
}

struct Press {
    KeySignals down, up;
    KeyOutcome outcome;
};

Press PressAndRelease(SDL_Scancode code, uint16_t mod) {
    HostKeys keys{};
    Press p;
    p.outcome = SdlKeyDown(keys, code, mod, 0, p.down);
    SdlKeyUp(keys, code, p.up);
    return p;
}

struct KeyCase {
    const char* name;
    SDL_Scancode code;
    uint16_t mod;
    KeySignals down, up;
};

// What each key sends when pressed and released on its own.
TEST(WindowKeys, SignalsOfAPressAndRelease) {
    const KeyCase cases[] = {
        // Shift, Ctrl, Alt and the locks: their scan codes, no stroke.
        {"left shift", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, {Code(ScanLeftShift)}, {Release(ScanLeftShift)}},
        {"right shift", SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, {Code(ScanRightShift)}, {Release(ScanRightShift)}},
        {"left ctrl", SDL_SCANCODE_LCTRL, KMOD_LCTRL, {Code(ScanCtrl)}, {Release(ScanCtrl)}},
        {"right ctrl",
         SDL_SCANCODE_RCTRL,
         KMOD_RCTRL,
         {Code(ScanExtended), Code(ScanCtrl)},
         {Code(ScanExtended), Release(ScanCtrl)}},
        {"left alt", SDL_SCANCODE_LALT, KMOD_LALT, {Code(ScanAlt)}, {Release(ScanAlt)}},
        {"right alt",
         SDL_SCANCODE_RALT,
         KMOD_RALT,
         {Code(ScanExtended), Code(ScanAlt)},
         {Code(ScanExtended), Release(ScanAlt)}},
        {"caps lock", SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, {Code(ScanCapsLock)}, {Release(ScanCapsLock)}},
        {"num lock", SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM, {Code(ScanNumLock)}, {Release(ScanNumLock)}},
        {"scroll lock", SDL_SCANCODE_SCROLLLOCK, 0, {Code(ScanScrollLock)}, {Release(ScanScrollLock)}},
        // Ordinary keys.
        {"escape", SDL_SCANCODE_ESCAPE, 0, {Stroke(ScanEscape, 27)}, {Release(ScanEscape)}},
        {"space", SDL_SCANCODE_SPACE, 0, {Stroke(ScanSpace, ' ')}, {Release(ScanSpace)}},
        {"enter", SDL_SCANCODE_RETURN, 0, {Stroke(ScanEnter, 13)}, {Release(ScanEnter)}},
        // F-keys: a stroke of 0 and the scan code.
        {"F1", SDL_SCANCODE_F1, 0, {Stroke(0x3B, 0)}, {Release(0x3B)}},
        {"F10", SDL_SCANCODE_F10, 0, {Stroke(0x44, 0)}, {Release(0x44)}},
        {"F12", SDL_SCANCODE_F12, 0, {Stroke(0x58, 0)}, {Release(0x58)}},
        {"shift F1", SDL_SCANCODE_F1, KMOD_LSHIFT, {Stroke(0x3B, 0)}, {Release(0x3B)}},
        // The enhanced keyboard's own keys come with the E0 prefix.
        {"up", SDL_SCANCODE_UP, 0, {Code(ScanExtended), Stroke(0x48, 0)}, {Code(ScanExtended), Release(0x48)}},
        {"left", SDL_SCANCODE_LEFT, 0, {Code(ScanExtended), Stroke(0x4B, 0)}, {Code(ScanExtended), Release(0x4B)}},
        {"right", SDL_SCANCODE_RIGHT, 0, {Code(ScanExtended), Stroke(0x4D, 0)}, {Code(ScanExtended), Release(0x4D)}},
        {"down", SDL_SCANCODE_DOWN, 0, {Code(ScanExtended), Stroke(0x50, 0)}, {Code(ScanExtended), Release(0x50)}},
        {"ctrl up",
         SDL_SCANCODE_UP,
         KMOD_LCTRL,
         {Code(ScanExtended), Stroke(0x48, 0)},
         {Code(ScanExtended), Release(0x48)}},
        {"keypad enter",
         SDL_SCANCODE_KP_ENTER,
         0,
         {Code(ScanExtended), Stroke(ScanEnter, 13)},
         {Code(ScanExtended), Release(ScanEnter)}},
        // The keypad's arrows without Num Lock: the same codes, no prefix.
        {"keypad 8", SDL_SCANCODE_KP_8, 0, {Stroke(0x48, 0)}, {Release(0x48)}},
        {"keypad 8, num lock", SDL_SCANCODE_KP_8, KMOD_NUM, {Stroke(0x48, '8')}, {Release(0x48)}},
        // Print Screen: the fake shift around it.
        {"print screen",
         SDL_SCANCODE_PRINTSCREEN,
         0,
         {Code(ScanExtended), Code(ScanLeftShift), Code(ScanExtended), Code(ScanPrintScreen)},
         {Code(ScanExtended), Release(ScanPrintScreen), Code(ScanExtended), Release(ScanLeftShift)}},
        // Pause: make and break at once, nothing on release.
        {"pause",
         SDL_SCANCODE_PAUSE,
         0,
         {Code(ScanPause), Code(ScanCtrl), Code(ScanNumLock), Code(ScanPause), Release(ScanCtrl), Release(ScanNumLock)},
         {}},
        // Ctrl+Pause is Break: the BIOS's break stroke, released as E0 C6.
        {"ctrl pause",
         SDL_SCANCODE_PAUSE,
         KMOD_LCTRL,
         {Code(ScanExtended), Code(ScanScrollLock), Break()},
         {Code(ScanExtended), Release(ScanScrollLock)}},
        // Keys the PC's keyboard did not have send nothing.
        {"unknown", SDL_SCANCODE_UNKNOWN, 0, {}, {}},
        {"out of range", SDL_Scancode(SDL_NUM_SCANCODES), 0, {}, {}},
        {"a key of no scan code", SDL_SCANCODE_KP_HEXADECIMAL, 0, {}, {}},
    };
    for (const KeyCase& c : cases) {
        const Press p = PressAndRelease(c.code, c.mod);
        EXPECT_EQ(Show(p.down), Show(c.down)) << c.name << " pressed";
        EXPECT_EQ(Show(p.up), Show(c.up)) << c.name << " released";
        bool stroke = false;
        for (const KeySignal& s : c.down) stroke |= s.kind == SignalStroke;
        EXPECT_EQ(p.outcome.typed, stroke) << c.name;
        EXPECT_EQ(p.outcome.command, KeyCommandNone) << c.name;
    }
}

struct CharCase {
    SDL_Scancode code;
    uint16_t mod;
    int ch;  // -1: no stroke
};

// The character code the BIOS stores under Shift, Caps Lock, Num Lock, Ctrl and Alt.
TEST(WindowKeys, CharacterOfAStroke) {
    const uint16_t Shift = KMOD_LSHIFT, Caps = KMOD_CAPS, Ctrl = KMOD_LCTRL, Alt = KMOD_LALT, Num = KMOD_NUM;
    const CharCase cases[] = {
        // Letters: Caps Lock swaps the cases, and Shift swaps them back.
        {SDL_SCANCODE_A, 0, 'a'},
        {SDL_SCANCODE_A, Shift, 'A'},
        {SDL_SCANCODE_A, KMOD_RSHIFT, 'A'},
        {SDL_SCANCODE_A, Caps, 'A'},
        {SDL_SCANCODE_A, Caps | Shift, 'a'},
        {SDL_SCANCODE_Z, Caps, 'Z'},
        // Caps Lock leaves the other keys alone.
        {SDL_SCANCODE_1, Caps, '1'},
        {SDL_SCANCODE_1, Shift, '!'},
        {SDL_SCANCODE_1, Caps | Shift, '!'},
        {SDL_SCANCODE_SEMICOLON, Caps, ';'},
        {SDL_SCANCODE_SEMICOLON, Shift, ':'},
        {SDL_SCANCODE_SPACE, Shift, ' '},
        // Ctrl+letter is the letter's control code, whatever Shift and Caps Lock say.
        {SDL_SCANCODE_A, Ctrl, 1},
        {SDL_SCANCODE_C, Ctrl, 3},
        {SDL_SCANCODE_Z, Ctrl, 26},
        {SDL_SCANCODE_A, Ctrl | Shift, 1},
        {SDL_SCANCODE_A, Ctrl | Caps, 1},
        {SDL_SCANCODE_A, KMOD_RCTRL, 1},
        // Ctrl with the few other keys that have a control code; the rest type nothing.
        {SDL_SCANCODE_LEFTBRACKET, Ctrl, 0x1B},
        {SDL_SCANCODE_BACKSLASH, Ctrl, 0x1C},
        {SDL_SCANCODE_RIGHTBRACKET, Ctrl, 0x1D},
        {SDL_SCANCODE_6, Ctrl, 0x1E},
        {SDL_SCANCODE_MINUS, Ctrl, 0x1F},
        {SDL_SCANCODE_2, Ctrl, 0},
        {SDL_SCANCODE_RETURN, Ctrl, 10},
        {SDL_SCANCODE_BACKSPACE, Ctrl, 0x7F},
        {SDL_SCANCODE_SPACE, Ctrl, ' '},
        {SDL_SCANCODE_1, Ctrl, -1},
        {SDL_SCANCODE_SEMICOLON, Ctrl, -1},
        {SDL_SCANCODE_F1, Ctrl, 0},
        // Alt combinations are extended strokes.
        {SDL_SCANCODE_A, Alt, 0},
        {SDL_SCANCODE_1, Alt, 0},
        {SDL_SCANCODE_A, KMOD_RALT, 0},
        // The keypad: digits with Num Lock or Shift (not both), else cursor keys.
        {SDL_SCANCODE_KP_7, Num, '7'},
        {SDL_SCANCODE_KP_7, Shift, '7'},
        {SDL_SCANCODE_KP_7, Num | Shift, 0},
        {SDL_SCANCODE_KP_7, 0, 0},
        {SDL_SCANCODE_KP_5, 0, -1},
        {SDL_SCANCODE_KP_5, Num, '5'},
        {SDL_SCANCODE_KP_PERIOD, Num, '.'},
        {SDL_SCANCODE_KP_PLUS, 0, '+'},
        {SDL_SCANCODE_KP_DIVIDE, 0, '/'},
        // Keys that never type.
        {SDL_SCANCODE_LSHIFT, Shift, -1},
        {SDL_SCANCODE_CAPSLOCK, 0, -1},
        {SDL_SCANCODE_LGUI, 0, -1},
        {SDL_SCANCODE_UNKNOWN, 0, -1},
    };
    for (const CharCase& c : cases)
        EXPECT_EQ(StrokeChar(SdlPcKey(c.code), SdlMods(c.mod)), c.ch)
            << "scan code " << int(c.code) << " with modifiers 0x" << std::hex << c.mod;
}

// Alt+Enter is the window's: nothing reaches the keyboard, not even its release.
TEST(WindowKeys, AltEnterSwitchesFullScreenAndSendsNothing) {
    for (SDL_Scancode enter : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}) {
        HostKeys keys{};
        KeySignals out;
        const KeyOutcome o = SdlKeyDown(keys, enter, KMOD_LALT, 0, out);
        EXPECT_EQ(o.command, KeyCommandFullscreen);
        EXPECT_FALSE(o.typed);
        SdlKeyUp(keys, enter, out);
        TypematicRepeats(keys, 2000000000, 0, out);
        EXPECT_EQ(Show(out), "") << int(enter);
        // Enter on its own afterwards is a key again.
        EXPECT_EQ(SdlKeyDown(keys, enter, 0, 0, out).command, KeyCommandNone);
        EXPECT_TRUE(out.back() == Stroke(ScanEnter, 13));
    }
}

// Ctrl+F11 switches between whole pixels and the largest picture: F11 sends
// nothing; alone, or with Shift or Alt, F11 is the game's.
TEST(WindowKeys, CtrlF11SwitchesTheScalingAndSendsNothing) {
    for (uint16_t mod : {uint16_t(KMOD_LCTRL), uint16_t(KMOD_RCTRL | KMOD_LSHIFT)}) {
        HostKeys keys{};
        KeySignals out;
        const KeyOutcome o = SdlKeyDown(keys, SDL_SCANCODE_F11, mod, 0, out);
        EXPECT_EQ(o.command, KeyCommandScaling) << mod;
        TypematicRepeats(keys, 2000000000, mod, out);
        SdlKeyUp(keys, SDL_SCANCODE_F11, out);
        EXPECT_EQ(Show(out), "") << mod;
    }
    for (uint16_t mod : {uint16_t(0), uint16_t(KMOD_LALT), uint16_t(KMOD_LSHIFT)}) {
        HostKeys keys{};
        KeySignals out;
        EXPECT_EQ(SdlKeyDown(keys, SDL_SCANCODE_F11, mod, 0, out).command, KeyCommandNone) << mod;
        EXPECT_FALSE(out.empty()) << mod;
    }
}

// Ctrl+F5 and Ctrl+Alt+F5 (or Ctrl+Shift+F5) are the window's: F5 sends
// nothing, down, repeating or up; the modifiers themselves are keys as ever.
TEST(WindowKeys, CaptureKeysSendNothingOfF5) {
    const struct {
        uint16_t mod;
        KeyCommand command;
    } cases[] = {
        {KMOD_LCTRL, KeyCommandScreenshot},
        {KMOD_RCTRL, KeyCommandScreenshot},
        {KMOD_LCTRL | KMOD_LALT, KeyCommandGifRecording},
        {KMOD_RCTRL | KMOD_LSHIFT, KeyCommandGifRecording},
    };
    for (const auto& c : cases) {
        HostKeys keys{};
        KeySignals out;
        const KeyOutcome o = SdlKeyDown(keys, SDL_SCANCODE_F5, c.mod, 0, out);
        EXPECT_EQ(o.command, c.command) << c.mod;
        EXPECT_FALSE(o.typed);
        TypematicRepeats(keys, 2000000000, SdlMods(c.mod), out);
        SdlKeyUp(keys, SDL_SCANCODE_F5, out);
        EXPECT_EQ(Show(out), "") << c.mod;
    }
    // F5 alone, and with Alt or Shift only, is a key of the game.
    for (uint16_t mod : {uint16_t(0), uint16_t(KMOD_LALT), uint16_t(KMOD_LSHIFT)}) {
        HostKeys keys{};
        KeySignals out;
        EXPECT_EQ(SdlKeyDown(keys, SDL_SCANCODE_F5, mod, 0, out).command, KeyCommandNone);
        EXPECT_EQ(Show(out), Show({Stroke(0x3F, 0)})) << mod;
    }
}

// Ctrl+F6 turns study mode on and off; the game sees nothing of F6 then,
// and F6 alone as ever.
TEST(WindowKeys, StudyKeySendsNothingOfF6) {
    for (uint16_t mod : {uint16_t(KMOD_LCTRL), uint16_t(KMOD_RCTRL | KMOD_LSHIFT)}) {
        HostKeys keys{};
        KeySignals out;
        const KeyOutcome o = SdlKeyDown(keys, SDL_SCANCODE_F6, mod, 0, out);
        EXPECT_EQ(o.command, KeyCommandStudy) << mod;
        TypematicRepeats(keys, 2000000000, SdlMods(mod), out);
        SdlKeyUp(keys, SDL_SCANCODE_F6, out);
        EXPECT_EQ(Show(out), "") << mod;
    }
    HostKeys keys{};
    KeySignals out;
    EXPECT_EQ(SdlKeyDown(keys, SDL_SCANCODE_F6, 0, 0, out).command, KeyCommandNone);
    EXPECT_EQ(Show(out), Show({Stroke(0x40, 0)}));
}

// The capture messages name the keys as they were pressed: a GIF begun with
// Ctrl+Shift+F5 is not said to stop with Ctrl+Alt+F5.
TEST(WindowKeys, CaptureKeyNameIsThePressedOne) {
    const struct {
        uint16_t mod;
        const char* name;
    } cases[] = {
        {KMOD_LCTRL, "Ctrl+F5"},
        {KMOD_RCTRL | KMOD_NUM, "Ctrl+F5"},
        {KMOD_LCTRL | KMOD_LALT, "Ctrl+Alt+F5"},
        {KMOD_RCTRL | KMOD_RALT | KMOD_CAPS, "Ctrl+Alt+F5"},
        {KMOD_LCTRL | KMOD_LSHIFT, "Ctrl+Shift+F5"},
        {KMOD_RCTRL | KMOD_RSHIFT, "Ctrl+Shift+F5"},
        {KMOD_LCTRL | KMOD_LALT | KMOD_RSHIFT, "Ctrl+Alt+Shift+F5"},
    };
    for (const auto& c : cases) EXPECT_STREQ(CaptureKeyName(SdlMods(c.mod)), c.name) << c.mod;
}

// Every key the window can send, down, repeated and up, with any modifiers,
// is an event a recording can name, and naming it gives its signals back.
TEST(WindowKeys, EveryKeyIsAnEventOfTheKeyLanguage) {
    const uint16_t mods[] = {0, KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT, KMOD_CAPS, KMOD_NUM, KMOD_LSHIFT | KMOD_NUM};
    int keysSeen = 0;
    for (int code = 1; code < SDL_NUM_SCANCODES; code++) {
        for (uint16_t mod : mods) {
            HostKeys keys{};
            KeySignals down, repeat, up;
            if (SdlKeyDown(keys, SDL_Scancode(code), mod, 0, down).command != KeyCommandNone) continue;
            TypematicRepeats(keys, TypematicDelayNs, SdlMods(mod), repeat);
            SdlKeyUp(keys, SDL_Scancode(code), up);
            for (const KeySignals* s : {&down, &repeat, &up}) {
                if (s->empty()) continue;
                KeyEvent e{};
                ASSERT_TRUE(KeyEventFromSignals(*s, e)) << "SDL scan code " << code << ": " << Show(*s);
                EXPECT_EQ(Show(KeyEventSignals(e)), Show(*s)) << KeyName(e.key);
                e.frame = 1;
                KeyEvents parsed;
                std::string error;
                ASSERT_TRUE(ParseKeyScript(FormatKeyEvent(e), parsed, error)) << FormatKeyEvent(e) << ": " << error;
                ASSERT_EQ(parsed.size(), 1u);
                EXPECT_EQ(parsed[0], e) << FormatKeyEvent(e);
            }
            if (mod == 0 && !down.empty()) keysSeen++;
        }
    }
    EXPECT_GT(keysSeen, 100);  // the whole keyboard was looked at, not a few keys
}

// Focus lost with several keys down: one run of signals, split into one
// event for each key.
TEST(WindowKeys, ReleasesOfSeveralKeysSplitIntoEvents) {
    HostKeys keys{};
    KeySignals out;
    for (SDL_Scancode c : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_UP, SDL_SCANCODE_A})
        SdlKeyDown(keys, c, KMOD_LSHIFT, 0, out);
    out.clear();
    ReleaseAllKeys(keys, out);
    KeyEvents events;
    ASSERT_TRUE(KeyEventsFromSignals(out, events));
    std::string names;
    for (const KeyEvent& e : events) names += FormatKeyEvent(e) + " ";
    EXPECT_EQ(names, "0:-a 0:-lshift 0:-printscreen 0:-up ");  // by make code, extended keys last
}

// A key the window reports down twice (focus games, a host's own repeat) goes down once.
TEST(WindowKeys, HeldKeyGoesDownOnce) {
    HostKeys keys{};
    KeySignals out;
    SdlKeyDown(keys, SDL_SCANCODE_A, 0, 0, out);
    EXPECT_FALSE(SdlKeyDown(keys, SDL_SCANCODE_A, 0, 0, out).typed);
    SdlKeyUp(keys, SDL_SCANCODE_A, out);
    SdlKeyUp(keys, SDL_SCANCODE_A, out);
    EXPECT_EQ(Show(out), Show({Stroke(0x1E, 'a'), Release(0x1E)}));
}

// Focus lost: every held key comes up, and nothing repeats.
TEST(WindowKeys, ReleaseAllBringsUpEveryHeldKey) {
    HostKeys keys{};
    KeySignals out;
    SdlKeyDown(keys, SDL_SCANCODE_RCTRL, KMOD_RCTRL, 0, out);
    SdlKeyDown(keys, SDL_SCANCODE_A, KMOD_RCTRL, 0, out);
    SdlKeyDown(keys, SDL_SCANCODE_RETURN, KMOD_LALT, 0, out);  // swallowed
    out.clear();
    ReleaseAllKeys(keys, out);
    EXPECT_EQ(Show(out), Show({Release(0x1E), Code(ScanExtended), Release(ScanCtrl)}));
    out.clear();
    TypematicRepeats(keys, 2000000000, 0, out);
    SdlKeyUp(keys, SDL_SCANCODE_A, out);
    EXPECT_EQ(Show(out), "");
    // Alt+Enter's release is no longer awaited: Enter types again.
    SdlKeyDown(keys, SDL_SCANCODE_RETURN, 0, 0, out);
    EXPECT_EQ(Show(out), Show({Stroke(ScanEnter, 13)}));
}

// When the key pressed at 0 repeats, looked at every millisecond up to endNs
// but not between stallFrom and stallTo: one entry for each signal sent.
std::vector<int64_t> RepeatTimes(SDL_Scancode code, uint16_t mod, int64_t endNs, int64_t stallFrom = -1,
                                 int64_t stallTo = -1) {
    HostKeys keys{};
    KeySignals out;
    SdlKeyDown(keys, code, mod, 0, out);
    std::vector<int64_t> at;
    for (int64_t t = 0; t <= endNs; t += 1000000) {
        if (t > stallFrom && t < stallTo) continue;
        out.clear();
        TypematicRepeats(keys, t, SdlMods(mod), out);
        at.insert(at.end(), out.size(), t);
    }
    return at;
}

// 500 ms until the first repeat, then 10.9 a second.
TEST(WindowKeys, TypematicDelayAndRate) {
    const std::vector<int64_t> at = RepeatTimes(SDL_SCANCODE_A, 0, 10500000000);
    ASSERT_GE(at.size(), 2u);
    EXPECT_EQ(at[0], 500000000);
    EXPECT_NEAR(double(at[1] - at[0]), 1e9 / 10.9, 1e6);
    // Ten seconds after the delay: 109 repeats, none lost to rounding.
    EXPECT_EQ(at.size(), 1u + 109u);
    EXPECT_NEAR(double(at.back() - at[0]) / double(at.size() - 1), 1e9 / 10.9, 2e4);
}

// After a stall the key repeats once, then at the usual pace from there.
TEST(WindowKeys, TypematicAfterAStallSendsOneRepeat) {
    const int64_t stallTo = 5000000000;
    const std::vector<int64_t> at = RepeatTimes(SDL_SCANCODE_A, 0, 6000000000, 700000000, stallTo);
    std::vector<int64_t> after;
    for (int64_t t : at)
        if (t >= stallTo) after.push_back(t);
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[0], stallTo);
    EXPECT_GT(after[1], stallTo) << "more than one repeat after the stall";
    EXPECT_NEAR(double(after[1] - after[0]), 1e9 / 10.9, 1e6);
    EXPECT_NEAR(double(after[2] - after[1]), 1e9 / 10.9, 1e6);
    // A poll late by less than a period keeps the pace: nothing is skipped.
    int64_t next = 1000;
    EXPECT_TRUE(TypematicDue(next, 1000 + TypematicPeriodNs - 1));
    EXPECT_EQ(next, 1000 + TypematicPeriodNs);
    EXPECT_FALSE(TypematicDue(next, 1000 + TypematicPeriodNs - 1));
    EXPECT_TRUE(TypematicDue(next, 1000 + 3 * TypematicPeriodNs));
    EXPECT_EQ(next, 1000 + 4 * TypematicPeriodNs);
}

TEST(WindowKeys, WhatRepeatsAndHow) {
    // The last key pressed repeats, with the modifiers of the moment.
    HostKeys keys{};
    KeySignals out;
    SdlKeyDown(keys, SDL_SCANCODE_A, 0, 0, out);
    SdlKeyDown(keys, SDL_SCANCODE_UP, 0, 100000000, out);
    out.clear();
    TypematicRepeats(keys, 600000000, 0, out);
    EXPECT_EQ(Show(out), Show({Code(ScanExtended), Stroke(0x48, 0)}));
    SdlKeyUp(keys, SDL_SCANCODE_UP, out);
    out.clear();
    TypematicRepeats(keys, 2000000000, 0, out);
    EXPECT_EQ(Show(out), "") << "the key held before is not taken up again";

    SdlKeyDown(keys, SDL_SCANCODE_B, 0, 0, out);
    out.clear();
    TypematicRepeats(keys, 500000000, SdlMods(KMOD_LSHIFT), out);
    EXPECT_EQ(Show(out), Show({Stroke(0x30, 'B')}));

    // Pause and Break do not repeat.
    for (uint16_t mod : {uint16_t(0), uint16_t(KMOD_LCTRL)})
        EXPECT_TRUE(RepeatTimes(SDL_SCANCODE_PAUSE, mod, 2000000000).empty()) << mod;
}

// Delivered to the keyboard: port 60h and the BIOS buffer as the game reads them.
TEST(WindowKeys, DeliveredSignalsReachPortAndBuffer) {
    KeyboardReset();
    HostKeys keys{};
    KeySignals out;
    SdlKeyDown(keys, SDL_SCANCODE_UP, 0, 0, out);
    DeliverKeySignals(out);
    EXPECT_EQ(ReadScanCode(), 0x48);
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_EQ(ReadKey(), 0x48);
    out.clear();
    SdlKeyUp(keys, SDL_SCANCODE_UP, out);
    DeliverKeySignals(out);
    EXPECT_EQ(ReadScanCode(), 0x48 | ReleaseBit);
    EXPECT_FALSE(KeyWaiting());

    // Break empties a full buffer and leaves its stroke alone in it.
    for (int i = 0; i < KeyboardBufferSize; i++) KeyboardPress(0x1E, 'a');
    out.clear();
    SdlKeyDown(keys, SDL_SCANCODE_PAUSE, KMOD_LCTRL, 0, out);
    DeliverKeySignals(out);
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);
    EXPECT_EQ(ReadScanCode(), ScanScrollLock);
    KeyboardReset();
}

}  // namespace
