// Pixels and lines in the back buffer: clipping at the four edges, what
// GetPixel reads outside the frame, and Bresenham's choice of pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "screen/display.h"
#include "screen/draw.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// A frame of exactly 64,000 bytes on the heap, so that the sanitizer sees any
// access outside it.
struct DrawTest : testing::Test {
    std::vector<uint8_t> frame = std::vector<uint8_t>(ScreenBytes, 0);
    void SetUp() override { BackBuffer = frame.data(); }
    void TearDown() override { BackBuffer = nullptr; }

    PixelSet PixelsOfColour(uint8_t colour) const {
        PixelSet set;
        for (int i = 0; i < ScreenBytes; i++)
            if (frame[i] == colour) set.insert({i % ScreenWidth, i / ScreenWidth});
        return set;
    }
    // The pixels a line sets, from a cleared frame.
    PixelSet Line(int x1, int y1, int x2, int y2) {
        std::fill(frame.begin(), frame.end(), 0);
        DrawLine(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), 7);
        PixelSet set;
        for (int i = 0; i < ScreenBytes; i++) {
            if (frame[i] == 7) set.insert({i % ScreenWidth, i / ScreenWidth});
            EXPECT_TRUE(frame[i] == 0 || frame[i] == 7) << "only colour 7 is drawn";
        }
        return set;
    }
};

TEST_F(DrawTest, PutPixelClipsAtTheFourEdges) {
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {0, 0, true},       {319, 0, true},        {0, 199, true},     {319, 199, true},
        {-1, 0, false},     {320, 0, false},       {0, -1, false},     {0, 200, false},
        {-1, -1, false},    {320, 200, false},     {319, 200, false},  {320, 199, false},
        {-32768, 0, false}, {32767, 32767, false}, {0, -32768, false}, {100, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        std::fill(frame.begin(), frame.end(), 0);
        PutPixel(int16_t(c.x), int16_t(c.y), 9);
        PixelSet set = PixelsOfColour(9);
        if (c.inside) {
            EXPECT_EQ(set, PixelSet({{c.x, c.y}}));
            EXPECT_EQ(frame[c.y * 320 + c.x], 9);
            EXPECT_EQ(GetPixel(int16_t(c.x), int16_t(c.y)), 9);
        } else {
            EXPECT_TRUE(set.empty());
        }
    }
    PutPixel(319, 199, 42);
    EXPECT_EQ(frame.back(), 42);  // the last byte
}

TEST_F(DrawTest, GetPixelReadsBackWhatWasPut) {
    for (int i = 0; i < ScreenBytes; i++) frame[i] = uint8_t(i * 7 + i / 320);
    for (int y = 0; y < 200; y += 13)
        for (int x = 0; x < 320; x += 11) EXPECT_EQ(GetPixel(int16_t(x), int16_t(y)), frame[y * 320 + x]);
    PutPixel(17, 23, 201);
    EXPECT_EQ(GetPixel(17, 23), 201);
}

TEST_F(DrawTest, OutsideTheFrameOnlyAboveTheTopIsEmpty) {
    // A frame full of 1s: whatever reads 0 or 255 below comes from no byte of it.
    std::fill(frame.begin(), frame.end(), 1);
    struct Case {
        int x, y;
        uint8_t colour;
    } cases[] = {
        {0, -1, 0},    {319, -1, 0},    {160, -15, 0},     {5, -32768, 0},         // above the top edge
        {-1, -1, 255}, {320, -1, 255},  {-1, 0, 255},      {-1, 100, 255},         // left
        {320, 0, 255}, {320, 199, 255}, {32767, 50, 255},                          // right
        {0, 200, 255}, {319, 200, 255}, {100, 32767, 255}, {-32768, -32768, 255},  // below, corners
    };
    for (const Case& c : cases) EXPECT_EQ(GetPixel(int16_t(c.x), int16_t(c.y)), c.colour) << c.x << "," << c.y;
    EXPECT_EQ(OffScreenColour, 255);
    EXPECT_NE(OffScreenColour, 0);
    EXPECT_NE(OffScreenColour, 164);
    EXPECT_NE(OffScreenColour, 165);
}

TEST_F(DrawTest, LinesSetBresenhamsPixels) {
    struct Case {
        int x1, y1, x2, y2;
        PixelSet pixels;
    } cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},  // ties move the minor coordinate
        {0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},  // a rising diagonal
        {5, 5, 5, 5, {{5, 5}}},
        {10, 20, 14, 20, {{10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20}}},
        {7, 3, 7, 0, {{7, 0}, {7, 1}, {7, 2}, {7, 3}}},
        {3, 10, 0, 11, {{0, 11}, {1, 11}, {2, 10}, {3, 10}}},  // shallow, drawn from the left end
        {318, 5, 323, 7, {{318, 5}, {319, 5}}},                // the rest falls right of the frame
        {0, 0, 6, -3, {{0, 0}}},                               // the rest falls above it
        {2, 198, 0, 203, {{2, 198}, {2, 199}}},                // steep, leaving by the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        EXPECT_EQ(Line(c.x1, c.y1, c.x2, c.y2), c.pixels);
        EXPECT_EQ(Line(c.x2, c.y2, c.x1, c.y1), c.pixels);
    }
}

TEST_F(DrawTest, TheNeedlesOfTheAim) {
    PixelSet flat;
    for (int x = 5; x <= 14; x++) flat.insert({x, 164});
    for (int x = 15; x <= 24; x++) flat.insert({x, 163});
    EXPECT_EQ(Line(5, 164, 24, 163), flat);

    // Steep, worked out downwards from its upper end.
    PixelSet steep;
    const struct {
        int x, top, bottom;
    } runs[] = {{9, 134, 137}, {8, 138, 145}, {7, 146, 152}, {6, 153, 160}, {5, 161, 164}};
    for (const auto& run : runs)
        for (int y = run.top; y <= run.bottom; y++) steep.insert({run.x, y});
    ASSERT_EQ(steep.size(), 31u);
    EXPECT_EQ(Line(5, 164, 9, 134), steep);
}

TEST_F(DrawTest, AnyLineSetsOnePixelPerMajorStepWhicheverEndComesFirst) {
    uint32_t s = 99;
    auto next = [&](int n) {
        s = s * 134775813u + 1;
        return int((uint64_t(s) * uint32_t(n)) >> 32);
    };
    for (int i = 0; i < 300; i++) {
        const int x1 = next(320), y1 = next(200), x2 = next(320), y2 = next(200);
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " - " << x2 << "," << y2);
        PixelSet forward = Line(x1, y1, x2, y2);
        EXPECT_EQ(Line(x2, y2, x1, y1), forward);
        const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        EXPECT_EQ(forward.size(), size_t(std::max(dx, dy) + 1));
        EXPECT_TRUE(forward.count({x1, y1}) && forward.count({x2, y2}));
        // One pixel in each column (shallow) or row (steep) from end to end,
        // each next to the one before.
        std::vector<Pixel> byMajor;
        for (const Pixel& p : forward) byMajor.push_back(dx >= dy ? p : Pixel{p.second, p.first});
        std::sort(byMajor.begin(), byMajor.end());
        for (size_t k = 1; k < byMajor.size(); k++) {
            EXPECT_EQ(byMajor[k].first, byMajor[k - 1].first + 1);
            EXPECT_LE(std::abs(byMajor[k].second - byMajor[k - 1].second), 1);
        }
    }
}

TEST_F(DrawTest, ClippingLeavesThePixelsInsideAsTheyWereWorkedOut) {
    // The same line shifted: the part that stays inside the frame is the
    // same pixels, shifted, as for the line wholly inside.
    struct Case {
        int x1, y1, x2, y2, shiftX, shiftY;
    } cases[] = {
        {10, 10, 60, 27, -30, 0}, {10, 10, 60, 27, 290, 0},   {10, 10, 27, 60, 0, -40},
        {10, 10, 27, 60, 0, 170}, {50, 50, 90, 20, -70, -35}, {20, 20, 120, 100, 250, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        PixelSet expected;
        for (const Pixel& p : Line(c.x1, c.y1, c.x2, c.y2)) {
            const int x = p.first + c.shiftX, y = p.second + c.shiftY;
            if (x >= 0 && x < 320 && y >= 0 && y < 200) expected.insert({x, y});
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Line(c.x1 + c.shiftX, c.y1 + c.shiftY, c.x2 + c.shiftX, c.y2 + c.shiftY), expected);
    }
}

TEST_F(DrawTest, LinesAcrossTheWholeSixteenBitPlane) {
    PixelSet diagonal;
    for (int i = 0; i < 200; i++) diagonal.insert({i, i});
    EXPECT_EQ(Line(-32768, -32768, 32767, 32767), diagonal);
    PixelSet row;
    for (int x = 0; x < 320; x++) row.insert({x, 0});
    EXPECT_EQ(Line(32767, 0, -32768, 0), row);
    PixelSet rising;
    for (int x = 0; x < 200; x++) rising.insert({x, 199 - x});
    EXPECT_EQ(Line(-1000, 1199, 1199, -1000), rising);
    EXPECT_TRUE(Line(-32768, 32767, 32767, -32768).empty());  // passes above the top-left corner
    EXPECT_TRUE(Line(-32768, 300, 32767, 300).empty());
}

}  // namespace
