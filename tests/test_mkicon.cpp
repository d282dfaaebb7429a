// mkicon's pictures: the small sizes drawn (the needle and a drop on a tile,
// transparent around it), the large ones the game's corner, and the page's
// maskable icons opaque with the shapes inside the central 80% circle.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

struct Picture {
    int size;
    bool alpha;                 // the file has an opacity channel
    std::vector<uint8_t> rgba;  // size x size x 4
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4]; }
};

Picture ReadIcon(const std::string& path) {
    Picture p{};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    EXPECT_EQ(image.width, image.height) << path;
    p.size = int(image.width);
    p.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) << path;
    return p;
}

// The default palette's colours (its 6-bit entries as 8 bits): the
// background, the needle's and a droplet's.
const uint8_t Tile[3] = {0x14, 0x24, 0x55}, Needle[3] = {0xFF, 0x34, 0x24}, Drop[3] = {0xCB, 0xEB, 0xFF};

bool Is(const uint8_t* pixel, const uint8_t colour[3]) {
    return pixel[0] == colour[0] && pixel[1] == colour[1] && pixel[2] == colour[2] && pixel[3] == 255;
}

int Count(const Picture& p, const uint8_t colour[3]) {
    int n = 0;
    for (int y = 0; y < p.size; y++)
        for (int x = 0; x < p.size; x++) n += Is(p.at(x, y), colour);
    return n;
}

struct IconRun : testing::Test {
    TempDir dir;
    void Make(const std::vector<std::string>& options) {
        std::vector<std::string> args = {SPLASH_MKICON, "--data", SourcePath("data"), "--out", dir.path};
        args.insert(args.end(), options.begin(), options.end());
        RunResult r = RunProgram(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    Picture Icon(int size, const char* name = "splash") {
        const std::string n = std::to_string(size);
        return ReadIcon(dir / (n + "x" + n + "/apps/" + name + ".png"));
    }
};

TEST_F(IconRun, SmallSizesAreTheNeedleAndADropOnATransparentCorner) {
    Make({"--sizes", "16,24,32,48,256"});
    for (int size : {16, 24, 32}) {
        SCOPED_TRACE(size);
        const Picture p = Icon(size);
        ASSERT_EQ(p.size, size);
        EXPECT_TRUE(p.alpha);
        // The rounded tile leaves its corners clear and fills its middle.
        for (int corner : {0, size - 1}) {
            EXPECT_EQ(p.at(corner, 0)[3], 0);
            EXPECT_EQ(p.at(0, corner)[3], 0);
            EXPECT_EQ(p.at(corner, size - 1)[3], 0);
        }
        EXPECT_EQ(p.at(size / 2, size / 8)[3], 255);
        // Each shape covers whole pixels of its own colour, enough to be seen.
        const int area = size * size;
        EXPECT_GE(Count(p, Needle), area / 20);
        EXPECT_GE(Count(p, Drop), area / 30);
        EXPECT_GE(Count(p, Tile), area / 3);
        // The needle rises to the right from the lower left; the drop hangs beside it.
        EXPECT_TRUE(Is(p.at(size * 42 / 100, size * 52 / 100), Needle));
        EXPECT_FALSE(Is(p.at(size / 4, size / 4), Needle));
        EXPECT_TRUE(Is(p.at(size * 74 / 100, size * 68 / 100), Drop));
    }
    // The large ones stay the game's corner: opaque, the wall and the water.
    for (int size : {48, 256}) {
        SCOPED_TRACE(size);
        const Picture p = Icon(size);
        EXPECT_FALSE(p.alpha);
        EXPECT_LT(Count(p, Drop), size * size / 100);
    }
}

TEST_F(IconRun, MaskableIconsKeepTheShapesInsideTheSafeCircle) {
    Make({"--sizes", "48,192,512", "--maskable"});
    for (int size : {48, 192, 512}) {
        SCOPED_TRACE(size);
        const Picture p = Icon(size, "splash-maskable");
        ASSERT_EQ(p.size, size);
        int inside = 0, needle = 0, drop = 0;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                const uint8_t* pixel = p.at(x, y);
                ASSERT_EQ(pixel[3], 255) << x << "," << y;
                // Measured from the pixel's nearest point to the centre.
                const double cx = std::max(std::abs(x + 0.5 - size / 2.0) - 0.5, 0.0);
                const double cy = std::max(std::abs(y + 0.5 - size / 2.0) - 0.5, 0.0);
                if (cx * cx + cy * cy >= 0.16 * size * size) {
                    ASSERT_TRUE(Is(pixel, Tile)) << x << "," << y << " lies outside the safe circle";
                } else {
                    inside++;
                    needle += Is(pixel, Needle);
                    drop += Is(pixel, Drop);
                }
            }
        EXPECT_GT(inside, 0);
        EXPECT_GE(needle, size * size / 40);
        EXPECT_GE(drop, size * size / 40);
    }
}

}  // namespace
