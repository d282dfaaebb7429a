// The keyboard controller's last scan code and the BIOS keyboard buffer.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {

struct KeyboardTest : testing::Test {
    void SetUp() override { KeyboardReset(); }
};

TEST_F(KeyboardTest, BufferHoldsFifteenStrokesAndDropsTheRest) {
    const char typed[] = "abcdefghijklmnopq";  // 17 keys
    for (int i = 0; typed[i]; i++) KeyboardPress(uint8_t(0x10 + i), uint8_t(typed[i]));
    EXPECT_EQ(KeyboardStrokesWaiting(), 15);
    for (int i = 0; i < 15; i++) {
        ASSERT_TRUE(KeyWaiting()) << "stroke " << i;
        EXPECT_EQ(ReadKey(), typed[i]);
    }
    EXPECT_FALSE(KeyWaiting());
    // The last scan code is the last key's, buffered or not.
    EXPECT_EQ(ReadScanCode(), 0x10 + 16);
}

TEST_F(KeyboardTest, BufferWrapsAroundAfterReads) {
    for (int round = 0; round < 4; round++) {
        for (int i = 0; i < 10; i++) KeyboardPress(0x1E, uint8_t('a' + i));
        for (int i = 0; i < 10; i++) EXPECT_EQ(ReadKey(), 'a' + i);
        EXPECT_FALSE(KeyWaiting());
    }
}

TEST_F(KeyboardTest, ExtendedKeyTakesTwoReadsAndKeyWaitingStaysTrue) {
    KeyboardPress(0x48, 0);  // up arrow
    KeyboardPress(0x1E, 'a');
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), 0x48);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, ReleaseGivesBreakCodeAndTypesNothing) {
    KeyboardPress(1, 27);
    EXPECT_EQ(ReadScanCode(), 1);
    KeyboardRelease(1);
    EXPECT_EQ(ReadScanCode(), 129);
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);  // the press's stroke only
    KeyboardPress(0x39, ' ', false);
    EXPECT_EQ(ReadScanCode(), 0x39);
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);
}

TEST_F(KeyboardTest, CtrlBreakIsWaitingAndEndsTheProgramWhenRead) {
    KeyboardPress(0x48, 0);
    KeyboardPress(0x1E, 'a');
    ASSERT_EQ(ReadKey(), 0);  // half of an extended key taken
    KeyboardCtrlBreak();
    // The strokes before it are gone, as the BIOS empties its buffer.
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EXIT(ReadKey(), testing::ExitedWithCode(255), "\\^C\n");
}

TEST_F(KeyboardTest, CtrlBreakIsNotLostInAFullBuffer) {
    for (int i = 0; i < KeyboardBufferSize + 3; i++) KeyboardPress(0x1E, 'a');
    KeyboardCtrlBreak();
    EXPECT_EXIT(ReadKey(), testing::ExitedWithCode(255), "\\^C\n");
}

}  // namespace
