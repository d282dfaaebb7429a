// A gamepad's controls become the window's Space and Escape, as the window
// and the page both take them: which control does what, a trigger from half
// way, one Space for all the buttons held, a pad that goes away, and the
// held key's repeat.
#include <gtest/gtest.h>

#include <string>

#include "host/gamepad.h"

namespace {

struct Gamepad : testing::Test {
    HostKeys keys{};
    GamepadKeys pad{};
    uint16_t level[PadControlCount] = {};

    // The key events the pads' state now gives, as a recording writes them ("+space -esc").
    static std::string Events(const KeySignals& out) {
        KeyEvents events;
        if (!KeyEventsFromSignals(out, events)) return "not key events";
        std::string text;
        for (const KeyEvent& e : events) {
            const std::string one = FormatKeyEvent(e);
            if (!text.empty()) text += ' ';
            text.append(one, one.find(':') + 1);
        }
        return text;
    }
    std::string Now(int64_t atNs = 0) {
        KeySignals out;
        GamepadChanged(pad, level, keys, atNs, out);
        return Events(out);
    }
    std::string Set(PadControl c, uint16_t value, int64_t atNs = 0) {
        level[c] = value;
        return Now(atNs);
    }
};

TEST_F(Gamepad, FaceShoulderAndTriggerFireAsSpaceBackEndsAsEscapeTheRestDoNothing) {
    const struct {
        PadControl control;
        const char* down;
        const char* up;
    } cases[] = {
        {PadA, "+space", "-space"},
        {PadB, "+space", "-space"},
        {PadX, "+space", "-space"},
        {PadY, "+space", "-space"},
        {PadLeftShoulder, "+space", "-space"},
        {PadRightShoulder, "+space", "-space"},
        {PadLeftTrigger, "+space", "-space"},
        {PadRightTrigger, "+space", "-space"},
        {PadBack, "+esc", "-esc"},
        {PadStart, "", ""},
        {PadLeftStick, "", ""},
        {PadRightStick, "", ""},
        {PadUp, "", ""},
        {PadDown, "", ""},
        {PadLeft, "", ""},
        {PadRight, "", ""},
        {PadGuide, "", ""},
    };
    static_assert(sizeof cases / sizeof cases[0] == PadControlCount, "every control has a case");
    for (const auto& c : cases) {
        EXPECT_EQ(Set(c.control, PadFull), c.down) << int(c.control);
        EXPECT_EQ(Set(c.control, 0), c.up) << int(c.control);
    }
}

TEST_F(Gamepad, ATriggerIsHeldFromHalfWayDown) {
    EXPECT_EQ(Set(PadRightTrigger, PadFull / 2 - 1), "");
    EXPECT_EQ(Set(PadRightTrigger, PadFull / 2), "+space");
    EXPECT_EQ(Set(PadRightTrigger, PadFull), "");
    EXPECT_EQ(Set(PadRightTrigger, PadFull / 2 - 1), "-space");
    // A button counts as soon as it is down at all.
    EXPECT_EQ(Set(PadA, 1), "+space");
}

TEST_F(Gamepad, OneSpaceIsHeldWhileAnyFiringControlIs) {
    EXPECT_EQ(Set(PadA, PadFull), "+space");
    EXPECT_EQ(Set(PadX, PadFull), "");
    EXPECT_EQ(Set(PadA, 0), "");
    EXPECT_EQ(Set(PadLeftTrigger, PadFull), "");
    EXPECT_EQ(Set(PadX, 0), "");
    EXPECT_EQ(Set(PadLeftTrigger, 0), "-space");
    // Fire and Back at once: both keys, each on its own.
    level[PadB] = level[PadBack] = PadFull;
    EXPECT_EQ(Now(), "+space +esc");
    EXPECT_EQ(Set(PadB, 0), "-space");
    EXPECT_EQ(Set(PadBack, 0), "-esc");
}

TEST_F(Gamepad, WhatAPadHeldComesUpWhenThePadsGoAway) {
    level[PadY] = level[PadBack] = PadFull;
    EXPECT_EQ(Now(), "+space +esc");
    KeySignals out;
    GamepadRelease(pad, keys, out);
    EXPECT_EQ(Events(out), "-space -esc");
    out.clear();
    GamepadRelease(pad, keys, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(Gamepad, AButtonHeldDownRepeatsAsAHeldSpaceDoes) {
    const int64_t at = 1000000000;
    EXPECT_EQ(Set(PadA, PadFull, at), "+space");
    KeySignals out;
    TypematicRepeats(keys, at + TypematicDelayNs - 1, 0, out);
    EXPECT_TRUE(out.empty());
    TypematicRepeats(keys, at + TypematicDelayNs, 0, out);
    EXPECT_EQ(Events(out), "+space");
    EXPECT_EQ(Set(PadA, 0), "-space");
}

}  // namespace
