// Drawing a picture into the back buffer: clipped at every edge, colour 0
// transparent.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "screen/display.h"
#include "screen/image.h"

namespace {

constexpr uint8_t Background = 0xEE;

// A picture whose bytes tell their position apart, with transparent holes
// and the game's special colours among them.
std::vector<uint8_t> Picture(int w, int h) {
    std::vector<uint8_t> p(size_t(w) * size_t(h));
    for (size_t i = 0; i < p.size(); i++) p[i] = i % 5 == 2 ? 0 : uint8_t(i * 37 + 11);
    if (p.size() > 3) p[1] = 164, p[3] = 165;
    return p;
}

// Pixel by pixel, the way the picture should land.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& picture, int w, int h, int x, int y,
                              uint8_t under = Background) {
    std::vector<uint8_t> frame(ScreenBytes, under);
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) {
            const int sx = x + c, sy = y + r;
            const uint8_t s = picture[size_t(r) * size_t(w) + size_t(c)];
            if (sx >= 0 && sx < ScreenWidth && sy >= 0 && sy < ScreenHeight && s != 0) frame[sy * ScreenWidth + sx] = s;
        }
    return frame;
}

struct Drawing : testing::Test {
    std::vector<uint8_t> frame = std::vector<uint8_t>(ScreenBytes, Background);
    std::vector<uint8_t> block;  // exactly the picture's size, so a read past it shows
    void SetUp() override {
        ImageTable = {};
        BackBuffer = frame.data();
    }
    void TearDown() override {
        BackBuffer = nullptr;
        ImageTable = {};
    }
    void Put(uint16_t slot, int w, int h) {
        block = Picture(w, h);
        ImageTable.slots[slot] = {block.data(), uint16_t(w), uint16_t(h)};
    }
};

TEST_F(Drawing, ClipsAtEveryEdgeAndSkipsColourZero) {
    struct Case {
        int w, h, x, y;
    } cases[] = {
        {320, 35, 0, 165},  // the channel
        {320, 50, 0, 165},  // taller: cut after row 199
        {100, 35, 0, 165},  // narrower: the columns right of it untouched
        {10, 10, 0, 0},         {10, 10, 155, 95},
        {10, 10, -3, -4},       {10, 10, 315, 195},
        {10, 10, -10, 50},      {10, 10, 320, 50},
        {10, 10, -9, 50},       {10, 10, 319, 50},
        {10, 10, 50, 200},      {10, 10, 50, -10},
        {10, 10, 50, 199},      {10, 10, 50, -9},
        {10, 10, -9, -9},       {10, 10, 319, 199},
        {10, 10, -9, 199},      {10, 10, 319, -9},
        {1, 1, 0, 0},           {1, 1, 319, 199},
        {1, 1, -1, 0},          {1, 1, 0, 200},
        {320, 200, 0, 0},       {320, 200, 1, 1},
        {320, 200, -1, -1},     {400, 250, -30, -20},  // larger than the frame: cut at both edges of both axes
        {400, 250, -80, 0},     {400, 250, 0, -50},
        {400, 250, -400, 0},    {400, 250, -399, -249},
        {65535, 1, -32768, 7},  // far beyond the left edge, still reaching into the frame
        {1, 65535, 5, -32768},  {65535, 1, 32767, 0},
        {3, 3, -32768, -32768}, {3, 3, 32767, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at (" + std::to_string(c.x) + ", " +
                     std::to_string(c.y) + ")");
        std::fill(frame.begin(), frame.end(), Background);
        Put(1, c.w, c.h);
        DrawImage(int16_t(c.x), int16_t(c.y), 1);
        const std::vector<uint8_t> want = Expected(block, c.w, c.h, c.x, c.y);
        for (int i = 0; i < ScreenBytes; i++)
            ASSERT_EQ(frame[i], want[i]) << "column " << i % ScreenWidth << ", row " << i / ScreenWidth;
        // The background of a frame: the same picture on a cleared buffer, in one pass.
        ClearBufferWithImage(int16_t(c.x), int16_t(c.y), 1);
        const std::vector<uint8_t> cleared = Expected(block, c.w, c.h, c.x, c.y, 0);
        for (int i = 0; i < ScreenBytes; i++)
            ASSERT_EQ(frame[i], cleared[i]) << "cleared: column " << i % ScreenWidth << ", row " << i / ScreenWidth;
    }
}

TEST_F(Drawing, CornerCutsShowTheRightPartOfThePicture) {
    Put(3, 10, 10);
    DrawImage(-3, -4, 3);
    // Screen (0, 0) shows picture column 3, row 4; screen (6, 5) column 9, row 9.
    EXPECT_EQ(frame[0], block[4 * 10 + 3] ? block[4 * 10 + 3] : Background);
    EXPECT_EQ(frame[5 * 320 + 6], block[99]);
    EXPECT_EQ(frame[6 * 320 + 0], Background);
    EXPECT_EQ(frame[0 * 320 + 7], Background);
    std::fill(frame.begin(), frame.end(), Background);
    DrawImage(315, 195, 3);
    EXPECT_EQ(frame[195 * 320 + 315], block[0]);
    EXPECT_EQ(frame[199 * 320 + 319], block[4 * 10 + 4]);
}

TEST_F(Drawing, SlotsWithoutAPictureDrawNothing) {
    ImageTable.slots[4] = {nullptr, 0, 7};
    ImageTable.slots[5] = {nullptr, 7, 0};
    ImageTable.slots[6] = {nullptr, 7, 7};  // a block that is not there is never read
    for (uint16_t slot : {0, 4, 5, 6, 255, 256, 65535}) {
        DrawImage(0, 0, slot);
        DrawImage(-1, -1, slot);
    }
    for (int i = 0; i < ScreenBytes; i++) ASSERT_EQ(frame[i], Background) << i;
    // Nothing drawn over the cleared buffer: all of it cleared.
    for (uint16_t slot : {0, 4, 5, 6, 256}) {
        std::fill(frame.begin(), frame.end(), Background);
        ClearBufferWithImage(0, 0, slot);
        for (int i = 0; i < ScreenBytes; i++) ASSERT_EQ(frame[i], 0) << slot << ": " << i;
    }
    Put(7, 10, 10);
    std::fill(frame.begin(), frame.end(), Background);
    ClearBufferWithImage(320, 0, 7);  // wholly outside
    for (int i = 0; i < ScreenBytes; i++) ASSERT_EQ(frame[i], 0) << i;
}

TEST_F(Drawing, TheSlotIsNotComparedWithTheCount) {
    Put(1, 2, 1);
    ImageTable.count = 0;  // as after InitScreen
    DrawImage(0, 165, 1);
    EXPECT_EQ(frame[165 * 320], block[0]);
    EXPECT_EQ(frame[165 * 320 + 1], block[1]);
}

}  // namespace
