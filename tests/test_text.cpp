// Bitmap text: positions, clipping, set bits only, the font fetched once.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform.h"
#include "screen/display.h"
#include "screen/text.h"

namespace {

uint8_t Frame[ScreenBytes];
// A font of our own: glyph 'A' has only the leftmost pixel of row 0 and the
// rightmost of row 7; glyph 'B' is full; every other glyph is empty.
uint8_t TestFont[2048];

struct TextTest : testing::Test {
    void SetUp() override {
        BackBuffer = Frame;
        std::memset(Frame, 0, sizeof Frame);
        std::memset(TestFont, 0, sizeof TestFont);
        TestFont['A' * 8] = 0x80;
        TestFont['A' * 8 + 7] = 0x01;
        std::memset(&TestFont['B' * 8], 0xFF, 8);
        FontGlyphs = TestFont;
    }
    void TearDown() override { BackBuffer = nullptr; }
    int Count(uint8_t colour) {
        int n = 0;
        for (uint8_t b : Frame) n += b == colour;
        return n;
    }
};

uint8_t At(int x, int y) { return Frame[y * ScreenWidth + x]; }

TEST_F(TextTest, BitSevenIsTheLeftmostPixelAndOnlySetBitsAreDrawn) {
    std::memset(Frame, 9, sizeof Frame);
    DrawChar('A', 10, 20, 23);
    EXPECT_EQ(At(10, 20), 23);
    EXPECT_EQ(At(17, 27), 23);
    EXPECT_EQ(Count(23), 2);
    EXPECT_EQ(Count(9), ScreenBytes - 2);
}

TEST_F(TextTest, CharacterKStartsEightPixelsOnAndControlCodesAreGlyphs) {
    DrawText(1, 9, 23, std::string("BAB\0B", 5));
    for (int k : {0, 2, 4}) {
        EXPECT_EQ(At(1 + 8 * k, 9), 23) << k;
        EXPECT_EQ(At(8 + 8 * k, 16), 23) << k;
        EXPECT_EQ(At(1 + 8 * k, 17), 0) << k;
    }
    EXPECT_EQ(At(9, 9), 23);  // 'A' at k = 1
    EXPECT_EQ(At(16, 16), 23);
    EXPECT_EQ(Count(23), 3 * 64 + 2);
}

TEST_F(TextTest, ClippedAtTheRightAndBottomEdges) {
    DrawText(1, 0, 23, std::string(39, ' ') + "BB");  // character 40 at 313..320, 41 at 321
    for (int y = 0; y < 8; y++) {
        for (int x = 313; x < 320; x++) EXPECT_EQ(At(x, y), 23) << x << "," << y;
    }
    EXPECT_EQ(Count(23), 7 * 8);
    std::memset(Frame, 0, sizeof Frame);
    DrawText(0, 196, 23, "B");
    EXPECT_EQ(Count(23), 4 * 8);
    EXPECT_EQ(At(7, 199), 23);
    std::memset(Frame, 0, sizeof Frame);
    DrawText(-4, -6, 23, "B");
    EXPECT_EQ(Count(23), 4 * 2);
}

TEST_F(TextTest, TextIsCutAt255Characters) {
    // Drawn on row 0 from far left: characters 253..255 land in columns 0..23.
    DrawText(int16_t(-8 * 252), 0, 23, std::string(260, 'B'));
    EXPECT_EQ(Count(23), 3 * 64);
}

TEST_F(TextTest, FontIsFetchedOnceFromThePlatform) {
    FontGlyphs = nullptr;
    DrawText(0, 0, 23, "");
    EXPECT_EQ(FontGlyphs, nullptr);  // an empty text draws no character
    DrawChar(' ', 0, 0, 23);
    EXPECT_EQ(FontGlyphs, GetFont8x8());
    EXPECT_EQ(Count(23), 0);   // the space has no set bit
    DrawChar(0xDB, 0, 0, 23);  // the full block
    EXPECT_EQ(Count(23), 64);
    FontGlyphs = TestFont;  // kept from then on, not fetched again
    DrawChar(0xDB, 100, 100, 24);
    EXPECT_EQ(Count(24), 0);
}

}  // namespace
