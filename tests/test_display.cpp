// The graphics mode, the back buffer, its presentation and the palette upload.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "host/headless.h"
#include "platform/platform.h"
#include "screen/display.h"

namespace {

TEST(Display, InitScreenClearsBufferResetsCountAndKeepsSlots) {
    uint8_t* pixels = static_cast<uint8_t*>(AllocMemory(6));
    ImageTable.slots[1] = {pixels, 3, 2};
    ImageTable.count = 2;
    SetTextMode();
    InitScreen();
    EXPECT_EQ(Vga.mode, ModeGraphics);
    ASSERT_NE(BackBuffer, nullptr);
    for (int i = 0; i < ScreenBytes; i++) ASSERT_EQ(BackBuffer[i], 0) << i;
    EXPECT_EQ(ImageTable.count, 0);
    EXPECT_EQ(ImageTable.slots[1].pixels, pixels);
    EXPECT_EQ(ImageTable.slots[1].width, 3);
    EXPECT_EQ(ImageTable.slots[1].height, 2);
    DoneScreen();
    EXPECT_EQ(ImageTable.slots[1].pixels, pixels);  // count 0: not released
    ReleaseMemory(pixels, 6);
    ImageTable = {};
}

TEST(Display, DoneScreenReleasesSlotsBelowCountOnly) {
    const uint32_t before = HeapInUse();
    InitScreen();
    for (int i = 0; i < 3; i++) ImageTable.slots[i] = {static_cast<uint8_t*>(AllocMemory(100)), 10, 10};
    ImageTable.slots[3] = {nullptr, 0, 7};  // an empty picture has no block
    ImageTable.count = 2;
    uint8_t* third = ImageTable.slots[2].pixels;
    DoneScreen();
    EXPECT_EQ(BackBuffer, nullptr);
    EXPECT_EQ(Vga.mode, ModeText);
    EXPECT_EQ(HeapInUse(), before + 100);  // slot 2 stays
    ReleaseMemory(third, 100);
    EXPECT_EQ(HeapInUse(), before);
    ImageTable = {};
}

TEST(Display, ClearBufferAndShowBufferCoverTheWholeFrame) {
    InitScreen();
    std::memset(BackBuffer, 7, ScreenBytes);
    ShowBuffer();
    EXPECT_EQ(VideoMemory[0], 7);
    EXPECT_EQ(VideoMemory[ScreenBytes - 1], 7);
    BackBuffer[ScreenBytes - 1] = 9;
    EXPECT_EQ(VideoMemory[ScreenBytes - 1], 7);  // nothing shows before ShowBuffer
    ClearBuffer();
    for (int i = 0; i < ScreenBytes; i++) ASSERT_EQ(BackBuffer[i], 0) << i;
    ShowBuffer();
    EXPECT_EQ(VideoMemory[ScreenBytes - 1], 0);
    DoneScreen();
}

TEST(Display, SetPaletteStartsAtEntryZeroAndTheDacKeepsSixBits) {
    for (int i = 0; i < 768; i++) Palette[i] = uint8_t(i * 7);
    WriteColourIndex(200);
    WriteColourData(1);  // leave the DAC mid-entry somewhere else
    SetPalette();
    for (int i = 0; i < 768; i++) ASSERT_EQ(Vga.colourTable[i], Palette[i] & 63) << i;
    EXPECT_EQ(Palette[767], uint8_t(767 * 7));  // the Palette itself is sent as it is
    EXPECT_EQ(Vga.writeIndex, 0);               // 256 entries later, back at the start
}

TEST(Display, WaitRetraceSeesOneRetraceBeginAndEnd) {
    const uint32_t before = HeadlessFramesShown();
    WaitRetrace();
    EXPECT_EQ(HeadlessFramesShown(), before + 1);
    // Called in the middle of a retrace, it returns at that retrace's end.
    ASSERT_EQ(ReadDisplayStatus() & StatusRetrace, StatusRetrace);
    WaitRetrace();
    EXPECT_EQ(HeadlessFramesShown(), before + 2);
    WaitRetrace();
    EXPECT_EQ(HeadlessFramesShown(), before + 3);
}

TEST(Display, NoHeapForTheBackBufferIsRuntimeError203) {
    EXPECT_EXIT(
        {
            static void* taken[64];  // kept reachable: the stop releases nothing
            for (int i = 0; i < 64 && (taken[i] = AllocMemory(32768)); i++) {
            }
            // The report goes to standard output; show it on stderr for the check.
            dup2(2, 1);
            InitScreen();
        },
        testing::ExitedWithCode(203), "Runtime error 203 at 2000:0020\\.\r\n");
}

}  // namespace
