// A page's key events become the scan codes and BIOS strokes that the window
// makes of the same keys: shifts, locks, Ctrl and Alt, the keypad, extended
// keys, Pause and Ctrl-Break, the typematic repeat and a lost keyboard.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/web_keys.h"

namespace {

struct WebKeys : testing::Test {
    WebKeyboard keys{};
    void SetUp() override { KeyboardReset(); }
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
        WebKeyDown(keys, c.code, c.modifiers, 0);
        EXPECT_EQ(ReadScanCode(), c.scan);
        EXPECT_EQ(Strokes(), c.strokes);
        WebKeyUp(keys, c.code, c.modifiers);
        EXPECT_EQ(ReadScanCode(), c.scan | 0x80);
    }
}

TEST_F(WebKeys, KeysThePcDidNotHaveDoNothing) {
    KeyboardPress(0x39, ' ', false);
    for (const char* code : {"Fn", "", "keya", "Unidentified"}) {
        WebKeyDown(keys, code, 0, 0);
        WebKeyUp(keys, code, 0);
    }
    EXPECT_EQ(ReadScanCode(), 0x39);
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(WebKeys, AHeldKeyRepeatsAtTheTypematicRateAndTheHostsRepeatsAreIgnored) {
    WebKeyDown(keys, "KeyS", 0, 0);
    WebKeyDown(keys, "KeyS", 0, 100000000);  // the browser's own repeat: the key is down already
    WebKeyRepeats(keys, WebTypematicDelayNs - 1);
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);
    WebKeyRepeats(keys, WebTypematicDelayNs);
    EXPECT_EQ(KeyboardStrokesWaiting(), 2);
    // 10.9 a second after the delay: at 1 s, repeats at 0.5 s and five more.
    WebKeyRepeats(keys, 1000000000);
    EXPECT_EQ(KeyboardStrokesWaiting(), 7);
    // Shift pressed meanwhile changes what the repeats type.
    Strokes();
    WebKeyDown(keys, "ShiftLeft", WebShift, 1000000000);
    WebKeyRepeats(keys, 5000000000);  // Shift is the newest key: it repeats, typing nothing
    EXPECT_FALSE(KeyWaiting());
    WebKeyUp(keys, "ShiftLeft", 0);
    WebKeyUp(keys, "KeyS", 0);
    WebKeyRepeats(keys, 9000000000);
    EXPECT_EQ(ReadScanCode(), 0x1F | 0x80);
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(WebKeys, PauseSendsItsWholeSequenceAtOnceAndCtrlPauseIsABreak) {
    WebKeyDown(keys, "Pause", 0, 0);
    EXPECT_EQ(ReadScanCode(), 0x45 | 0x80);  // Pause's sequence ends in Num Lock's break
    WebKeyRepeats(keys, 3000000000);         // and it does not repeat
    EXPECT_FALSE(KeyWaiting());
    WebKeyUp(keys, "Pause", 0);
    EXPECT_EQ(ReadScanCode(), 0x45 | 0x80);

    // A full buffer does not swallow the break: it is the only stroke left.
    for (int i = 0; i < KeyboardBufferSize; i++) KeyboardPress(0x1E, 'a');
    WebKeyDown(keys, "Pause", WebCtrl, 0);
    EXPECT_EQ(ReadScanCode(), 0x46);
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);
    WebKeyUp(keys, "Pause", WebCtrl);
    EXPECT_EQ(ReadScanCode(), 0x46 | 0x80);
}

TEST_F(WebKeys, LosingTheKeyboardReleasesEveryHeldKeyOnce) {
    WebKeyDown(keys, "ArrowLeft", 0, 0);
    WebKeyDown(keys, "KeyQ", 0, 0);
    Strokes();
    WebReleaseAllKeys(keys);
    const uint8_t last = ReadScanCode();
    EXPECT_TRUE(last == (0x4B | 0x80) || last == (0x10 | 0x80)) << int(last);
    EXPECT_EQ(keys.downCount, 0);
    // No repeats after it, and the host's late key-ups change nothing.
    WebKeyRepeats(keys, 10000000000);
    EXPECT_FALSE(KeyWaiting());
    KeyboardPress(0x39, ' ', false);
    WebKeyUp(keys, "KeyQ", 0);
    EXPECT_EQ(ReadScanCode(), 0x39);
    // A key pressed again afterwards works as ever.
    WebKeyDown(keys, "KeyQ", 0, 0);
    EXPECT_EQ(Strokes(), std::vector<int>{'q'});
}

}  // namespace
