// The keyboard controller's last scan code and the BIOS keyboard buffer.
#include <gtest/gtest.h>

#include <cstdio>

#include "host/headless.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"

namespace {

struct KeyboardTest : testing::Test {
    void SetUp() override { KeyboardReset(); }
};

TEST_F(KeyboardTest, BufferHoldsFifteenStrokesAndDropsTheRest) {
    const char typed[] = "abcdefghijklmnopq";                                             // 17 keys
    for (int i = 0; typed[i]; i++) KeyboardPress(uint8_t(ScanQ + i), uint8_t(typed[i]));  // any make codes
    EXPECT_EQ(KeyboardStrokesWaiting(), 15);
    for (int i = 0; i < 15; i++) {
        ASSERT_TRUE(KeyWaiting()) << "stroke " << i;
        EXPECT_EQ(ReadKey(), typed[i]);
    }
    EXPECT_FALSE(KeyWaiting());
    // The last scan code is the last key's, buffered or not.
    EXPECT_EQ(ReadScanCode(), ScanQ + 16);
}

TEST_F(KeyboardTest, BufferWrapsAroundAfterReads) {
    for (int round = 0; round < 4; round++) {
        for (int i = 0; i < 10; i++) KeyboardPress(ScanA, uint8_t('a' + i));
        for (int i = 0; i < 10; i++) EXPECT_EQ(ReadKey(), 'a' + i);
        EXPECT_FALSE(KeyWaiting());
    }
}

TEST_F(KeyboardTest, ExtendedKeyTakesTwoReadsAndKeyWaitingStaysTrue) {
    KeyboardPress(ScanUp, 0);
    KeyboardPress(ScanA, 'a');
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), ScanUp);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, ReleaseGivesBreakCodeAndTypesNothing) {
    KeyboardPress(ScanEscape, 27);
    EXPECT_EQ(ReadScanCode(), 1);
    KeyboardRelease(ScanEscape);
    EXPECT_EQ(ReadScanCode(), 129);
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);  // the press's stroke only
    KeyboardPress(ScanSpace, ' ', false);
    EXPECT_EQ(ReadScanCode(), ScanSpace);
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);
}

TEST_F(KeyboardTest, CtrlBreakIsWaitingAndEndsTheProgramWhenRead) {
    KeyboardPress(ScanUp, 0);
    KeyboardPress(ScanA, 'a');
    ASSERT_EQ(ReadKey(), 0);  // half of an extended key taken
    KeyboardCtrlBreak();
    // The strokes before it are gone, as the BIOS empties its buffer.
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EXIT(ReadKey(), testing::ExitedWithCode(255), "\\^C\n");
}

TEST_F(KeyboardTest, CtrlBreakIsNotLostInAFullBuffer) {
    for (int i = 0; i < KeyboardBufferSize + 3; i++) KeyboardPress(ScanA, 'a');
    KeyboardCtrlBreak();
    EXPECT_EXIT(ReadKey(), testing::ExitedWithCode(255), "\\^C\n");
}

// Without a window, keys arrive only between frames and no frame ends while
// Read key waits: on an empty buffer it stops at once with a clear message
// instead of waiting for ever. A stroke that is due is taken first.
TEST_F(KeyboardTest, ReadKeyOnAnEmptyBufferStopsWhereNoKeyCanCome) {
    EXPECT_DEATH(ReadKey(), "internal error: Read key waits on an empty keyboard buffer");
    auto dueThenNone = [] {
        Headless.keys.push_back({1, ScanA, 'a', HeadlessKeyAction::Press});
        if (ReadKey() == 'a') std::fputs("took the due stroke\n", stderr);
        ReadKey();
    };
    EXPECT_DEATH(dueThenNone(), "took the due stroke\n.*internal error: Read key waits");
}

}  // namespace
