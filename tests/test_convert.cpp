// The picture as the window shows it: 4:3, centred with black borders, whole
// factors with sharp pixels and a smooth remainder, and a partial redraw that
// leaves the window as a full one would.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/convert.h"
#include "platform/platform.h"

namespace {

TEST(WindowPicture, FitIsFourByThreeAndCentred) {
    struct Case {
        int width, height;
        PictureRect picture;
    };
    const Case cases[] = {
        {960, 720, {0, 0, 960, 720}}, {1200, 720, {120, 0, 960, 720}},  {960, 1000, {0, 140, 960, 720}},
        {320, 240, {0, 0, 320, 240}}, {1280, 1024, {0, 32, 1280, 960}}, {1920, 1080, {240, 0, 1440, 1080}},
        {641, 480, {0, 0, 640, 480}}, {1000, 751, {0, 0, 1000, 750}},   {1, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const PictureRect p = FitPicture(c.width, c.height);
        EXPECT_EQ(p, c.picture) << c.width << "x" << c.height << ": got " << p.x << "," << p.y << " " << p.w << "x"
                                << p.h;
    }
}

// Whole factors across and down where a pair near 5:6 fits (the picture within
// a 24th of 4:3), the largest one; else the 4:3 fit. The page's table
// (tests/web/page.test.mjs) is the same.
TEST(WindowPicture, WholeFactorsWhereTheyFitElseTheFit) {
    struct Case {
        int width, height;
        PictureRect picture;
    };
    const Case cases[] = {
        {1920, 1080, {320, 40, 1280, 1000}},  // 4 by 5, not 4.5 by 5.4
        {1600, 1200, {0, 0, 1600, 1200}},     // 5 by 6: exactly 4:3
        {2560, 1440, {320, 20, 1920, 1400}},  // 6 by 7
        {3840, 2160, {640, 80, 2560, 2000}},  // 8 by 10: 9 by 10 would be 8% too wide
        {1279, 1000, {0, 20, 1279, 959}},     // 4 by 5 is a pixel too wide: the fit
        {1280, 999, {0, 19, 1280, 960}},      // and a pixel too tall
        {960, 720, {0, 0, 960, 720}},         // no whole pair fits: the fit
        {1080, 2400, {0, 795, 1080, 810}},    // an upright phone's width: the fit
        {2400, 1080, {560, 40, 1280, 1000}},  // the phone held wide
        {1, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const PictureRect p = WholePicture(c.width, c.height);
        EXPECT_EQ(p, c.picture) << c.width << "x" << c.height << ": got " << p.x << "," << p.y << " " << p.w << "x"
                                << p.h;
    }
}

TEST(WindowPicture, DefaultWindowIsAWholeMultipleThatLeavesRoom) {
    struct Case {
        int usableW, usableH, w, h;
    };
    const Case cases[] = {
        {1280, 1024, 960, 720}, {1920, 1080, 960, 720}, {1024, 768, 640, 480},
        {400, 300, 320, 240},   {300, 200, 240, 180},   {200, 1000, 180, 135},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        DefaultWindowSize(c.usableW, c.usableH, w, h);
        EXPECT_EQ(w, c.w) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.h) << c.usableW << "x" << c.usableH;
    }
}

// Each source pixel takes its whole factor of window pixels unblended (one
// fewer where the remainder's blend eats into it), blends only with its
// neighbour, and is shown as much as any other.
TEST(WindowPicture, AxisIsWholeFactorThenSmoothRemainder) {
    struct Case {
        int length, source, factor;
    };
    const Case cases[] = {{960, 320, 3}, {720, 200, 3}, {1000, 320, 3}, {750, 200, 3},
                          {240, 200, 1}, {640, 320, 2}, {1440, 320, 4}, {1079, 200, 5}};
    for (const Case& c : cases) {
        ScaleAxis axis;
        BuildScaleAxis(axis, c.length, c.source);
        ASSERT_EQ(int(axis.first.size()), c.length);
        const bool exact = c.length == c.source * c.factor;
        std::vector<int> pure(c.source, 0);
        std::vector<double> shown(c.source, 0);
        for (int o = 0; o < c.length; o++) {
            const int f = axis.first[o], s = axis.second[o], w = axis.weight[o];
            ASSERT_LT(f, c.source);
            ASSERT_TRUE(w == 0 ? s == f : s == f + 1 && w < 256) << c.length << " at " << o;
            if (o > 0) {
                ASSERT_GE(f, axis.first[o - 1]) << c.length << " at " << o;
            }
            if (w == 0) pure[f]++;
            if (exact) {
                EXPECT_EQ(w, 0) << c.length << " at " << o;
            }
            shown[f] += (256 - w) / 256.0;
            shown[s] += w / 256.0;
        }
        const double each = double(c.length) / c.source;
        for (int i = 0; i < c.source; i++) {
            if (exact) {
                EXPECT_EQ(pure[i], c.factor) << c.length << ", source pixel " << i;
            } else {
                EXPECT_GE(pure[i], c.factor - 1) << c.length << ", source pixel " << i;
            }
            EXPECT_NEAR(shown[i], each, 0.75) << c.length << ", source pixel " << i;
        }
    }
}

TEST(WindowPicture, ChangedRowsAndColumns) {
    static uint8_t a[ScreenBytes], b[ScreenBytes];
    ChangedRows c;
    FindChangedRows(a, b, false, c);
    EXPECT_GE(c.x0, c.x1);
    for (bool r : c.row) ASSERT_FALSE(r);

    b[3 * ScreenWidth + 10] = 1;
    b[7 * ScreenWidth + 200] = 1;
    b[7 * ScreenWidth + 250] = 1;
    FindChangedRows(a, b, false, c);
    EXPECT_EQ(c.x0, 10);
    EXPECT_EQ(c.x1, 251);
    for (int y = 0; y < ScreenHeight; y++) EXPECT_EQ(c.row[y], y == 3 || y == 7) << y;

    FindChangedRows(a, a, true, c);
    EXPECT_EQ(c.x0, 0);
    EXPECT_EQ(c.x1, ScreenWidth);
    for (bool r : c.row) ASSERT_TRUE(r);
}

constexpr uint32_t Black = 0xFF000000;
constexpr uint32_t Garbage = 0x12345678;

struct Window {
    WindowPicture layout;
    std::vector<uint32_t> pixels;
    std::vector<PictureRect> runs;
    uint32_t lut[256];

    uint32_t& At(int x, int y) { return pixels[size_t(y) * layout.width + x]; }
    int Pitch() const { return layout.width * 4; }
};

void Open(Window& w, int width, int height) {
    LayOutPicture(w.layout, width, height, true);
    w.pixels.assign(size_t(width) * height, Garbage);
    // Distinct colours, each channel a byte of its own.
    for (int i = 0; i < 256; i++) w.lut[i] = Black | uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 7 & 255);
}

void Draw(Window& w, const uint8_t* frame, const uint8_t* shown, bool all) {
    ChangedRows c;
    FindChangedRows(frame, shown, all, c);
    DrawPicture(w.layout, frame, c, w.lut, reinterpret_cast<uint8_t*>(w.pixels.data()), w.Pitch(), all, Black, w.runs);
}

void Pattern(uint8_t* frame) {
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) frame[y * ScreenWidth + x] = uint8_t(x * 3 + y * 5);
}

// A full redraw: black outside the picture, every source pixel's colour at
// the centre of the window pixels that show it.
TEST(WindowPicture, FullDrawHasBlackBordersAndEveryPixelInPlace) {
    static uint8_t frame[ScreenBytes];
    Pattern(frame);
    for (auto [width, height] : {std::pair{960, 720}, {1200, 720}, {960, 1000}, {1000, 750}, {1283, 977}}) {
        Window w;
        Open(w, width, height);
        Draw(w, frame, frame, true);
        const PictureRect& p = w.layout.picture;
        ASSERT_EQ(w.runs.size(), 1u);
        EXPECT_EQ(w.runs[0], p) << width << "x" << height;
        int borderPixels = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
                if (!inside) {
                    ASSERT_EQ(w.At(x, y), Black) << width << "x" << height << " at " << x << "," << y;
                    borderPixels++;
                } else {
                    ASSERT_EQ(w.At(x, y) & Black, Black) << width << "x" << height << " at " << x << "," << y;
                }
            }
        EXPECT_EQ(borderPixels, width * height - p.w * p.h);
        for (int y = 0; y < ScreenHeight; y++)
            for (int x = 0; x < ScreenWidth; x++) {
                const int wx = p.x + int((x + 0.5) * p.w / ScreenWidth);
                const int wy = p.y + int((y + 0.5) * p.h / ScreenHeight);
                ASSERT_EQ(w.At(wx, wy), w.lut[frame[y * ScreenWidth + x]])
                    << width << "x" << height << ", source " << x << "," << y;
            }
    }
}

// At whole factors (5 across, 6 down at 1600x1200) only the changed pixel's
// block is drawn and sent.
TEST(WindowPicture, PartialDrawTouchesOnlyWhatChanged) {
    static uint8_t shown[ScreenBytes], frame[ScreenBytes];
    Pattern(shown);
    std::memcpy(frame, shown, ScreenBytes);
    frame[50 * ScreenWidth + 100] ^= 0xFF;
    Window w;
    Open(w, 1600, 1200);
    ASSERT_EQ(w.layout.picture, (PictureRect{0, 0, 1600, 1200}));
    Draw(w, frame, shown, false);
    ASSERT_EQ(w.runs.size(), 1u);
    EXPECT_EQ(w.runs[0], (PictureRect{500, 300, 5, 6}));
    for (int y = 0; y < 1200; y++)
        for (int x = 0; x < 1600; x++) {
            const bool block = x >= 500 && x < 505 && y >= 300 && y < 306;
            ASSERT_EQ(w.At(x, y), block ? w.lut[frame[50 * ScreenWidth + 100]] : Garbage) << x << "," << y;
        }
}

// Frames drawn one after another, each only where it changed, leave the
// window exactly as a full redraw of the last one: blended rows and columns
// that mix a changed pixel with an unchanged one included.
TEST(WindowPicture, PartialDrawsAddUpToAFullOne) {
    struct Change {
        int x0, x1, y;
    };
    const Change changes[] = {{100, 101, 50}, {0, 1, 0}, {319, 320, 199}, {30, 290, 120}, {7, 8, 8}, {200, 260, 9}};
    for (auto [width, height] : {std::pair{1000, 750}, {1283, 977}, {960, 720}, {333, 251}}) {
        static uint8_t frame[ScreenBytes], shown[ScreenBytes];
        Pattern(frame);
        Window partial, full;
        Open(partial, width, height);
        Open(full, width, height);
        Draw(partial, frame, frame, true);
        std::memcpy(shown, frame, ScreenBytes);
        for (const Change& c : changes) {
            for (int x = c.x0; x < c.x1; x++) frame[c.y * ScreenWidth + x] ^= 0x5A;
            const std::vector<uint32_t> before = partial.pixels;
            Draw(partial, frame, shown, false);
            std::memcpy(shown, frame, ScreenBytes);
            // What changed in the window lies in the rectangles that are sent.
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++) {
                    if (partial.At(x, y) == before[size_t(y) * width + x]) continue;
                    bool sent = false;
                    for (const PictureRect& r : partial.runs)
                        sent |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                    ASSERT_TRUE(sent) << width << "x" << height << " at " << x << "," << y;
                }
        }
        Draw(full, frame, frame, true);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                ASSERT_EQ(partial.At(x, y), full.At(x, y)) << width << "x" << height << " at " << x << "," << y;
    }
}

// The captures and the programs' pictures: whole factors give every pixel
// exactly k columns and rows, the screenshot's 5 x 6 too; an unequal size
// takes the nearest pixel, the window's unblended choice.
TEST(FramePicture, ScaledFrameRepeatsEachPixelWhole) {
    std::vector<uint8_t> frame(ScreenBytes);
    for (size_t i = 0; i < frame.size(); i++) frame[i] = uint8_t(i * 7 + i / ScreenWidth);
    struct Case {
        int width, height;
    };
    const Case cases[] = {{320, 200}, {640, 400}, {960, 600}, {1600, 1200}, {640, 480}};
    for (const Case& c : cases) {
        ScaleAxis across, down;
        BuildScaleAxis(across, c.width, ScreenWidth);
        BuildScaleAxis(down, c.height, ScreenHeight);
        std::vector<uint8_t> out;
        ScaleFrame(frame.data(), c.width, c.height, out);
        ASSERT_EQ(out.size(), size_t(c.width) * c.height);
        const bool whole = c.width % ScreenWidth == 0 && c.height % ScreenHeight == 0;
        const int kx = c.width / ScreenWidth, ky = c.height / ScreenHeight;
        int wrong = 0;
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
                const int sx = whole ? x / kx : across.first[x], sy = whole ? y / ky : down.first[y];
                wrong += out[size_t(y) * c.width + x] != frame[size_t(sy) * ScreenWidth + sx];
            }
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height;
    }
}

// The colour table at 8 bits a channel, in each host's byte order, and a
// frame through it as red, green, blue.
TEST(FramePicture, ColoursGoThroughTheTableInEachHostsOrder) {
    std::memset(Vga.colourTable, 0, sizeof Vga.colourTable);
    const uint8_t entry5[3] = {63, 32, 1};  // 255, 130, 4 at 8 bits
    std::memcpy(&Vga.colourTable[5 * 3], entry5, 3);
    Vga.colourTable[255 * 3 + 2] = 0xFF;  // only the DAC's six bits count

    uint32_t lut[256];
    ColourTablePixels(lut, 16, 8, 0);  // the window's 0xAARRGGBB
    EXPECT_EQ(lut[5], 0xFFFF8204u);
    EXPECT_EQ(lut[0], 0xFF000000u);
    EXPECT_EQ(lut[255], 0xFF0000FFu);
    ColourTablePixels(lut, 0, 8, 16);  // the page's bytes red, green, blue, alpha
    EXPECT_EQ(lut[5], 0xFF0482FFu);

    std::vector<uint8_t> frame(ScreenBytes, 0);
    frame[ScreenWidth + 2] = 5;  // row 1, column 2
    const std::vector<uint8_t> rgb = FrameRgb(frame.data(), ScreenWidth * 2, ScreenHeight * 2);
    ASSERT_EQ(rgb.size(), size_t(ScreenBytes) * 4 * 3);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) {
            const uint8_t* p = &rgb[(size_t(y) * ScreenWidth * 2 + x) * 3];
            const bool lit = y / 2 == 1 && x / 2 == 2;
            EXPECT_EQ(p[0], lit ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[1], lit ? 130 : 0) << x << "," << y;
            EXPECT_EQ(p[2], lit ? 4 : 0) << x << "," << y;
        }

    // A palette of a file's own, not the VGA's.
    uint8_t palette[768] = {};
    palette[3 * 2 + 1] = 63;
    const uint8_t indices[3] = {2, 0, 2};
    uint8_t out[9];
    IndexedToRgb(indices, 3, palette, out);
    const uint8_t want[9] = {0, 255, 0, 0, 0, 0, 0, 255, 0};
    EXPECT_EQ(std::memcmp(out, want, 9), 0);
}

}  // namespace
