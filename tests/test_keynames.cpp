// The key language of scripts and recordings: names, taps, strokes, errors,
// and the frame a window's key events are delivered in.
#include <gtest/gtest.h>

#include <string>

#include "host/keynames.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"

namespace {

std::string Events(const KeyEvents& events) {
    std::string out;
    for (const KeyEvent& e : events) out += FormatKeyEvent(e) + " ";
    return out;
}

std::string Parse(const std::string& script) {
    KeyEvents events;
    std::string error;
    if (!ParseKeyScript(script, events, error)) return "error: " + error;
    return Events(events);
}

TEST(KeyNames, ScriptsParseToEvents) {
    const struct {
        const char* script;
        const char* events;
    } cases[] = {
        {"26:space", "26:+space 27:-space "},
        {"5:+lshift, 6:+a, 7:-a", "5:+lshift 6:+a 7:-a "},
        // Names without regard to case, and other names for some keys.
        {"3:ESC,4:Escape, 9:+CTRL-Break", "3:+esc 4:-esc 4:+esc 5:-esc 9:+ctrl-break "},
        {"1:+Shift,1:+RETURN,1:+PageUp", "1:+lshift 1:+enter 1:+pgup "},
        // What a press stores, said when it is not the key's own character.
        {"2:+a=65, 2:+f5=0, 2:+space=none", "2:+a=65 2:+f5 2:+space=none "},
        {"2:+kp5=53, 2:+lctrl=none", "2:+kp5=53 2:+lctrl "},
        // Frames in order, those of one frame as written; a tap's release joins
        // the next frame where it was written.
        {"9:+b, 3:a, 4:+c", "3:+a 4:-a 4:+c 9:+b "},
        {"  \n 4:+up\r\n\n", "4:+up "},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.script), c.events) << c.script;
}

TEST(KeyNames, BadItemsAreNamed) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"0:space", "bad key event '0:space' (want FRAME:KEY, frames from 1)"},
        {"space", "bad key event 'space'"},
        {"4294967295:a", "bad key event"},
        {"x:a", "bad key event"},
        {"3:spacebar", "unknown key 'spacebar' in '3:spacebar'"},
        {"3:+", "unknown key ''"},
        {"3:-a=65", "a release stores no stroke in '3:-a=65'"},
        {"3:+a=256", "bad stroke '256' in '3:+a=256' (want 0 to 255 or none)"},
        {"3:+a=", "bad stroke ''"},
        {"1:a, 2:bogus", "unknown key 'bogus'"},
    };
    for (const auto& c : cases) {
        const std::string got = Parse(c.script);
        EXPECT_EQ(got.rfind(std::string("error: ") + c.message, 0), 0u) << c.script << " gave " << got;
    }
}

// The signals the keyboard gets are those of the PC's keys.
TEST(KeyNames, SignalsOfEvents) {
    auto signals = [](const char* item) {
        KeyEvents e;
        std::string error;
        EXPECT_TRUE(ParseKeyScript(item, e, error)) << error;
        return e.empty() ? KeySignals{} : KeyEventSignals(e[0]);
    };
    using S = KeySignals;
    EXPECT_EQ(signals("1:+a"), (S{{SignalStroke, 0x1E, 'a'}}));
    EXPECT_EQ(signals("1:-a"), (S{{SignalRelease, 0x1E, 0}}));
    EXPECT_EQ(signals("1:+up"), (S{{SignalCode, ScanExtended, 0}, {SignalStroke, 0x48, 0}}));
    EXPECT_EQ(signals("1:+lshift"), (S{{SignalCode, ScanLeftShift, 0}}));
    EXPECT_EQ(signals("1:+ctrl-break"),
              (S{{SignalCode, ScanExtended, 0}, {SignalCode, ScanScrollLock, 0}, {SignalCtrlBreak, 0, 0}}));
    EXPECT_EQ(signals("1:-ctrl-break"), (S{{SignalCode, ScanExtended, 0}, {SignalRelease, ScanScrollLock, 0}}));
    EXPECT_EQ(signals("1:+pause").size(), 6u);
    EXPECT_EQ(signals("1:-pause"), S{});
}

TEST(KeyNames, EveryNameIsFoundAgainAndUnique) {
    for (int k = 0; k < KeyCount(); k++) {
        EXPECT_EQ(FindKey(KeyName(k)), k) << KeyName(k);
        for (bool press : {true, false}) {
            const KeyEvent e = {1, uint16_t(k), press, int16_t(press ? DefaultStroke(k) : NoStroke)};
            KeyEvent back{};
            if (!press && KeyEventSignals(e).empty()) continue;  // Pause comes up silently
            ASSERT_TRUE(KeyEventFromSignals(KeyEventSignals(e), back)) << KeyName(k);
            EXPECT_EQ(back.key, e.key) << KeyName(k) << " has the signals of " << KeyName(back.key);
        }
    }
}

// The window's rule: a release whose press is delivered in the same frame
// waits for the next frame, and everything after it too, so the order holds.
TEST(KeyNames, ReleaseOfAKeyPressedInTheSameFrameWaits) {
    auto due = [](const char* script) {
        KeyEvents e;
        std::string error;
        EXPECT_TRUE(ParseKeyScript(script, e, error)) << error;
        return KeyEventsDueNow(e);
    };
    EXPECT_EQ(due(""), 0u);
    EXPECT_EQ(due("1:+esc, 1:-esc"), 1u);                  // a tap: the press now, the release next frame
    EXPECT_EQ(due("1:-esc"), 1u);                          // pressed in an earlier frame
    EXPECT_EQ(due("1:+a, 1:+b, 1:-b, 1:-a"), 2u);          // both presses now
    EXPECT_EQ(due("1:+lctrl, 1:+a, 1:-lctrl, 1:-a"), 2u);  // the first release waits, and what follows
    EXPECT_EQ(due("1:-a, 1:+a, 1:+a"), 3u);                // a repeat is a press
    EXPECT_EQ(due("1:+a, 1:-b, 1:+b, 1:-b, 1:-a"), 3u);    // only the key's own press holds it back
}

// Delivering a tap frame by frame as the window does: the press is seen at
// the frame's scan code test, so a tap of Escape always ends the game.
TEST(KeyNames, TapDeliveredFrameByFrameShowsItsPress) {
    KeyboardReset();
    KeyEvents pending;
    std::string error;
    ASSERT_TRUE(ParseKeyScript("1:+esc, 1:-esc", pending, error));
    const size_t due = KeyEventsDueNow(pending);
    for (size_t i = 0; i < due; i++) DeliverKeySignals(KeyEventSignals(pending[i]));
    pending.erase(pending.begin(), pending.begin() + long(due));
    EXPECT_EQ(ReadScanCode(), ScanEscape);
    for (const KeyEvent& e : pending) DeliverKeySignals(KeyEventSignals(e));
    EXPECT_EQ(ReadScanCode(), ScanEscape | ReleaseBit);
    KeyboardReset();
}

}  // namespace
