// A page's key events, named by KeyboardEvent.code, become the scan codes and
// BIOS strokes that the window makes of the same keys: shifts, locks, Ctrl and
// Alt, the keypad, extended keys, Pause and Ctrl-Break, the window's commands,
// the typematic repeat and a lost keyboard.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/web/web_keys.h"
#include "platform/backend.h"
#include "platform/platform.h"

namespace {

struct WebKeys : testing::Test {
    WebKeyboard keys{};
    void SetUp() override { KeyboardReset(); }
    // Each call hands its signals to the keyboard, as the page's backend does.
    KeyOutcome Down(const char* code, unsigned modifiers, int64_t atNs = 0) {
        KeySignals out;
        const KeyOutcome o = WebKeyDown(keys, code, modifiers, atNs, out);
        DeliverKeySignals(out);
        return o;
    }
    void Up(const char* code, unsigned modifiers = 0) {
        KeySignals out;
        WebKeyUp(keys, code, modifiers, out);
        DeliverKeySignals(out);
    }
    void Repeats(int64_t nowNs) {
        KeySignals out;
        WebKeyRepeats(keys, nowNs, out);
        DeliverKeySignals(out);
    }
    void ReleaseAll() {
        KeySignals out;
        WebReleaseAllKeys(keys, out);
        DeliverKeySignals(out);
    }
    std::vector<int> Strokes() {
        std::vector<int> bytes;
        while (KeyWaiting()) bytes.push_back(ReadKey());
        return bytes;
    }
};

TEST_F(WebKeys, EachKeyGivesItsScanCodeAndTheStrokeOfItsModifiers) {
    struct Case {
        const char* code;
        unsigned modifiers;
        uint8_t scan;
        std::vector<int> strokes;  // the bytes Read key returns
    } cases[] = {
        {"KeyA", 0, 0x1E, {'a'}},
        {"KeyA", WebShift, 0x1E, {'A'}},
        {"KeyA", WebCapsLock, 0x1E, {'A'}},
        {"KeyA", WebCapsLock | WebShift, 0x1E, {'a'}},
        {"KeyA", WebCtrl, 0x1E, {1}},
        {"KeyA", WebAlt, 0x1E, {0, 0x1E}},
        {"Digit2", WebShift, 0x03, {'@'}},
        {"Digit2", WebCtrl, 0x03, {0, 0x03}},
        {"Digit1", WebCtrl, 0x02, {}},
        {"Space", 0, 0x39, {' '}},
        {"Enter", 0, 0x1C, {13}},
        {"NumpadEnter", 0, 0x1C, {13}},
        {"Escape", 0, 0x01, {27}},
        {"Backspace", WebCtrl, 0x0E, {0x7F}},
        {"ArrowUp", 0, 0x48, {0, 0x48}},
        {"F1", 0, 0x3B, {0, 0x3B}},
        {"F12", 0, 0x58, {0, 0x58}},
        {"Numpad8", 0, 0x48, {0, 0x48}},
        {"Numpad8", WebNumLock, 0x48, {'8'}},
        {"Numpad8", WebNumLock | WebShift, 0x48, {0, 0x48}},
        {"Numpad5", 0, 0x4C, {}},
        {"NumpadDivide", 0, 0x35, {'/'}},
        {"ShiftLeft", WebShift, 0x2A, {}},
        {"ControlRight", WebCtrl, 0x1D, {}},
        {"IntlBackslash", 0, 0x56, {'\\'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " with modifiers " + std::to_string(c.modifiers));
        KeyboardReset();
        keys = WebKeyboard{};
        Down(c.code, c.modifiers);
        EXPECT_EQ(ReadScanCode(), c.scan);
        EXPECT_EQ(Strokes(), c.strokes);
        Up(c.code, c.modifiers);
        EXPECT_EQ(ReadScanCode(), c.scan | 0x80);
    }
}

TEST_F(WebKeys, KeysThePcDidNotHaveDoNothing) {
    KeyboardPress(0x39, ' ', false);
    for (const char* code : {"Fn", "", "keya", "Unidentified"}) {
        Down(code, 0);
        Up(code);
    }
    Down(nullptr, 0);
    EXPECT_EQ(ReadScanCode(), 0x39);
    EXPECT_FALSE(KeyWaiting());
}

// A name that led to a key the window's table lacks would do nothing at all.
TEST_F(WebKeys, EveryCodeThePageKnowsIsAKeyOfTheWindowOnce) {
    std::set<std::string> seen;
    int count = 0;
    for (int i = 0; const char* code = WebKeyCode(i); i++, count++) {
        SCOPED_TRACE(code);
        EXPECT_NE(WebPcKey(code), PcKeyNone);
        EXPECT_NE(MakeCode(WebPcKey(code)), 0);
        EXPECT_TRUE(seen.insert(code).second) << "listed twice";
    }
    EXPECT_GT(count, 100);
}

// Alt+Enter is the window's full screen and Ctrl+F5 its screenshot: the game
// sees neither the press nor the release, while the modifier itself arrives.
TEST_F(WebKeys, TheWindowsCommandsReachTheGameAsNothing) {
    Down("AltLeft", WebAlt);
    EXPECT_EQ(ReadScanCode(), 0x38);
    EXPECT_EQ(Down("Enter", WebAlt).command, KeyCommandFullscreen);
    Up("Enter", WebAlt);
    EXPECT_EQ(ReadScanCode(), 0x38);
    Up("AltLeft");
    Down("ControlLeft", WebCtrl);
    EXPECT_EQ(Down("F5", WebCtrl).command, KeyCommandScreenshot);
    Up("F5", WebCtrl);
    EXPECT_EQ(ReadScanCode(), 0x1D);
    EXPECT_FALSE(KeyWaiting());
    // Enter alone is a key of the game again.
    Up("ControlLeft");
    EXPECT_EQ(Down("Enter", 0).command, KeyCommandNone);
    EXPECT_EQ(Strokes(), std::vector<int>{13});
}

TEST_F(WebKeys, AHeldKeyRepeatsAtTheTypematicRateAndTheHostsRepeatsAreIgnored) {
    Down("KeyS", 0, 0);
    Down("KeyS", 0, 100000000);  // the browser's own repeat: the key is down already
    Repeats(TypematicDelayNs - 1);
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);
    Repeats(TypematicDelayNs);
    EXPECT_EQ(KeyboardStrokesWaiting(), 2);
    // 10.9 a second after the delay, looked at every 10 ms as the page does:
    // by 1 s the repeat at 0.5 s and five more.
    for (int64_t t = TypematicDelayNs; t <= 1000000000; t += 10000000) Repeats(t);
    EXPECT_EQ(KeyboardStrokesWaiting(), 7);
    // Shift pressed meanwhile: it is the newest key and it repeats, typing nothing.
    Strokes();
    Down("ShiftLeft", WebShift, 1000000000);
    for (int64_t t = 1000000000; t <= 5000000000; t += 10000000) Repeats(t);
    EXPECT_FALSE(KeyWaiting());
    Up("ShiftLeft");
    Up("KeyS");
    Repeats(9000000000);
    EXPECT_EQ(ReadScanCode(), 0x1F | 0x80);
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(WebKeys, PauseSendsItsWholeSequenceAtOnceAndCtrlPauseIsABreak) {
    Down("Pause", 0);
    EXPECT_EQ(ReadScanCode(), 0x45 | 0x80);  // Pause's sequence ends in Num Lock's break
    Repeats(3000000000);                     // and it does not repeat
    EXPECT_FALSE(KeyWaiting());
    Up("Pause");
    EXPECT_EQ(ReadScanCode(), 0x45 | 0x80);

    // A full buffer does not swallow the break: it is the only stroke left.
    for (int i = 0; i < KeyboardBufferSize; i++) KeyboardPress(0x1E, 'a');
    Down("Pause", WebCtrl);
    EXPECT_EQ(ReadScanCode(), 0x46);
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);
    Up("Pause", WebCtrl);
    EXPECT_EQ(ReadScanCode(), 0x46 | 0x80);
}

TEST_F(WebKeys, LosingTheKeyboardReleasesEveryHeldKeyOnce) {
    Down("ArrowLeft", 0);
    Down("KeyQ", 0);
    Strokes();
    ReleaseAll();
    const uint8_t last = ReadScanCode();
    EXPECT_TRUE(last == (0x4B | 0x80) || last == (0x10 | 0x80)) << int(last);
    // No repeats after it, and the browser's late key-ups change nothing.
    Repeats(10000000000);
    EXPECT_FALSE(KeyWaiting());
    KeyboardPress(0x39, ' ', false);
    Up("KeyQ");
    Up("ArrowLeft");
    EXPECT_EQ(ReadScanCode(), 0x39);
    // A key pressed again afterwards works as ever.
    Down("KeyQ", 0);
    EXPECT_EQ(Strokes(), std::vector<int>{'q'});
}

}  // namespace
