// The default data files: made by mkdata from data/src, fit for the game; and
// the png2scx converter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "files/hostfile.h"
#include "imagefiles/loadimage.h"
#include "imagefiles/palette.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "tests/support/fixtures.h"
#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

// The tools are built next to splash-headless.
std::string Tool(const std::string& name) { return (fs::path(SPLASH_HEADLESS).parent_path() / name).string(); }

// Makes the files afresh in a scratch folder and compares them byte for byte, so a change to
// data/src without a rebuild of the committed files fails here.
TEST(DefaultData, TheCommittedFilesAreWhatMkdataMakes) {
    TempDir out;
    RunResult r = RunProgram({Tool("mkdata"), "--src", SourcePath("data/src"), "--out", out.path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"gfx2.pal", "kanal.scx", "zeiger.scx"}) {
        SCOPED_TRACE(name);
        // Comparing inside EXPECT_TRUE keeps the files' bytes out of the failure message, which
        // says how to rebuild them instead.
        EXPECT_TRUE(ReadFileBytes(SourcePath(std::string("data/") + name)) == ReadFileBytes(out / name))
            << "data/" << name
            << " differs from what mkdata makes of data/src; run `cmake --build <build> --target data`";
    }
}

TEST(DefaultData, MkdataUsageErrorsAreOneLineWithCode2) {
    // Four kinds of mistake: an unknown option, a number out of range, a number with a letter
    // after it, and an option without its value.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus", "x"}, {"--scale", "0"}, {"--scale", "2x"}, {"--src"}}) {
        std::vector<std::string> argv = {Tool("mkdata")};
        argv.insert(argv.end(), args.begin(), args.end());
        RunResult r = RunProgram(argv);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(r.err.rfind("mkdata: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

// A preview alone, outside the clone, writes the preview and nothing else;
// --scale without it is the command line's fault, and --help keeps each
// option's words in their column.
TEST(DefaultData, MkdataWritesAPreviewAlone) {
    TempDir dir;
    RunResult r = RunProgram({Tool("mkdata"), "--src", SourcePath("data/src"), "--preview", "shot.png"}, dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
    EXPECT_FALSE(fs::exists(dir / "data"));
    r = RunProgram({Tool("mkdata"), "--scale", "2"}, dir.path);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("mkdata: --scale is for the preview: it goes with --preview (usage: ", 0), 0u) << r.err;
    // Its sources are read within limits too.
    fs::create_directory(dir / "src");
    WriteFile(dir / "src/gfx2.txt", std::string(65536, '#') + "\n" + std::string(65537, '#') + "\n");
    r = RunProgram({Tool("mkdata"), "--src", "src", "--out", "."}, dir.path);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "mkdata: src/gfx2.txt: line 2 is longer than 65536 bytes\n");
    r = RunProgram({Tool("mkdata"), "--help"});
    EXPECT_EQ(r.out.find("Needs:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  --scale K      "), std::string::npos) << r.out;
}

// The raw bytes of the palette file, three to an entry, so entry e starts at e * 3.
std::vector<uint8_t> DefaultPalette() { return ReadFileBytes(SourcePath("data/gfx2.pal")); }

// Relative luminance of a 6-bit VGA colour, for a contrast ratio.
double Luminance(const std::vector<uint8_t>& pal, int e) {
    double sum = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; c++) {
        // Scales 0..63 to 0..1, then undoes the sRGB curve, which is a straight line near black. A
        // component of 2 gives 0.032 and takes the line; 3 gives 0.048 and takes the power. The
        // weights add up to 1, so white has luminance 1.
        double v = pal[size_t(e) * 3 + size_t(c)] / 63.0;
        v = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        sum += weight[c] * v;
    }
    return sum;
}

// The ratio of the lighter to the darker colour, whichever comes first, so the order of a and b
// does not matter. The 0.05 keeps black from dividing by zero and bounds the result: equal colours
// give 1, white on black 1.05 / 0.05 = 21.
double Contrast(const std::vector<uint8_t>& pal, int a, int b) {
    double la = Luminance(pal, a), lb = Luminance(pal, b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(DefaultData, ThePaletteHas256VgaColoursAndTheGameColoursStandOut) {
    std::vector<uint8_t> pal = DefaultPalette();
    // Stops the test on a wrong size, because the checks below index up to entry 255 without
    // looking.
    ASSERT_EQ(pal.size(), 768u);
    for (size_t i = 0; i < pal.size(); i++) ASSERT_LE(pal[i], 63) << "component " << i;
    // Status text and ball on the sky.
    EXPECT_GE(Contrast(pal, 23, 0), 7.0);
    EXPECT_GE(Contrast(pal, 4, 0), 3.0);
    // The colours that mean something appear nowhere else, so that a
    // nearest-colour conversion gives them back.
    for (int special : {0, 4, 23, 164, 165}) {
        // Compares with all 255 other entries, on all three components: sharing one or two of them
        // is allowed.
        for (int e = 0; e < 256; e++) {
            if (e == special) continue;
            EXPECT_NE(std::memcmp(&pal[size_t(e) * 3], &pal[size_t(special) * 3], 3), 0) << special << " and " << e;
        }
    }
}

// A picture read back from an SCX file: one palette index per pixel, row after row from the top.
struct Scx {
    uint16_t w, h;
    std::vector<uint8_t> pixels;
};

// Takes the file apart by hand, independently of the game's loader. Width and height are 16-bit
// values with the low byte first: 320 is stored as 64, 1 and read as 64 + 1 * 256.
Scx ReadScx(const std::string& path) {
    std::vector<uint8_t> file = ReadFileBytes(path);
    EXPECT_GE(file.size(), 778u);
    // EXPECT does not return, and ASSERT cannot be used in a function that returns a value. A
    // short file therefore gives an empty picture here, before any byte of it is indexed.
    if (file.size() < 778) return {0, 0, {}};
    EXPECT_EQ(file[0], 'R');
    EXPECT_EQ(file[1], 'I');
    Scx s{uint16_t(file[4] | file[5] << 8), uint16_t(file[6] | file[7] << 8), {}};
    s.pixels.assign(file.begin() + 778, file.end());
    // The pixels must fill the picture exactly, with nothing missing and nothing left over.
    EXPECT_EQ(s.pixels.size(), size_t(s.w) * s.h);
    return s;
}

TEST(DefaultData, TheChannelFillsTheBottomOfTheScreenWithWaterToHit) {
    Scx k = ReadScx(SourcePath("data/kanal.scx"));
    // The exact size is asserted because the lambda below uses a fixed row length of 320 and
    // checks no bounds.
    ASSERT_EQ(k.w, 320);
    ASSERT_EQ(k.h, 35);
    auto at = [&](int x, int y) { return k.pixels[size_t(y) * 320 + size_t(x)]; };
    auto passable = [](uint8_t c) { return c == 0 || c == 165; };
    // Nothing falls out through the bottom row or the left edge.
    for (int x = 0; x < 320; x++) EXPECT_FALSE(passable(at(x, 34)) || at(x, 34) == 164) << "column " << x;
    // Water is allowed at the left edge, unlike in the bottom row, where only solid pixels pass.
    for (int y = 0; y < 35; y++) EXPECT_FALSE(passable(at(0, y))) << "row " << y;
    // The needle stands on solid ground, not in water.
    EXPECT_FALSE(passable(at(5, 0)) || at(5, 0) == 164);
    // Falling straight down, the ball meets water in most of the channel.
    int wet = 0;
    // Follows each column down through the passable colours 0 and 165 to the first pixel that
    // stops the fall, and counts the column if that pixel is water, 164.
    for (int x = 0; x < 320; x++) {
        int y = 0;
        while (y < 35 && passable(at(x, y))) y++;
        // The test of y comes first, so a column that is passable all the way down is not read
        // below its last row.
        if (y < 35 && at(x, y) == 164) wet++;
    }
    EXPECT_GE(wet, 150);
    EXPECT_LT(wet, 300);  // and there is something else to hit
}

TEST(DefaultData, TheGameStartsWithIt) {
    TempDir data;
    CopyDefaultData(data.path);
    // One frame is enough to load the data and write a picture. Both output streams must stay
    // empty, so even a warning about the default files fails the test.
    RunResult r = RunHeadless({"--data", data.path, "--frames", "1", "--png", data / "shot.png"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(data / "shot.png"));
    // The needle picture is a small SCX.
    Scx z = ReadScx(SourcePath("data/zeiger.scx"));
    EXPECT_GT(z.w, 0);
    EXPECT_LE(z.w, 64);
    EXPECT_GT(z.h, 0);
    EXPECT_LE(z.h, 64);
}

// ---------------------------------------------------------------- png2scx

void WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    // Uses libpng's simplified interface, which wants the structure zeroed and its version set
    // before the call. The row stride of 0 means tightly packed rows, so rgba must hold w * h * 4
    // bytes. A failed write ends this function only, not the calling test.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) << image.message;
}

using InFolder = ScratchFolder;

TEST_F(InFolder, Png2scxMapsOntoThePaletteAndKeepsTransparencyEmpty) {
    std::vector<uint8_t> pal = DefaultPalette();
    auto wide = [&](int e, int c) {
        // Widens six bits to eight by repeating the top two at the bottom, so the ends of the
        // range meet: 0 stays 0, 32 becomes 130 and 63 becomes 255.
        return uint8_t(pal[size_t(e) * 3 + size_t(c)] << 2 | pal[size_t(e) * 3 + size_t(c)] >> 4);
    };
    // 5 x 3: exact palette colours, a near one, transparent and half-transparent pixels.
    const int w = 5, h = 3;
    // Serves twice: as the entries the pixels are painted from and as the indices expected back.
    const int want[h][w] = {{164, 4, 0, 23, 165}, {2, 0, 164, 4, 1}, {0, 0, 23, 23, 9}};
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int e = want[y][x];
            // Entry 0 is painted as transparency: alpha 127 in column 1 and 0 elsewhere. So 127,
            // just under half, must still count as empty.
            uint8_t alpha = e == 0 ? (x == 1 ? 127 : 0) : 255;
            rgba.insert(rgba.end(), {wide(e, 0), wide(e, 1), wide(e, 2), alpha});
        }
    rgba[(1 * w + 4) * 4 + 0] = 3;  // nearly black is still black (1), never empty
    WritePng("bild.png", w, h, rgba);
    RunResult r = RunProgram(
        {Tool("png2scx"), "--palette", SourcePath("data/gfx2.pal"), "--bmp", "bild.bmp", "bild.png", "bild.scx"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    WriteFile("gfx2.pal", pal);
    LoadImage("bild.bmp");  // slot 0: its colour table becomes the Palette
    LoadImage("bild.scx");
    // The pictures fill the slots in loading order, the BMP in 0 and the SCX in 1, and both must
    // hold the same indices.
    for (int slot : {0, 1}) {
        SCOPED_TRACE(slot);
        ASSERT_EQ(ImageTable.slots[slot].width, w);
        ASSERT_EQ(ImageTable.slots[slot].height, h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                EXPECT_EQ(ImageTable.slots[slot].pixels[y * w + x], want[y][x]) << x << "," << y;
    }
    EXPECT_EQ(std::memcmp(Palette, pal.data(), 768), 0);  // the BMP's table holds gfx2.pal exactly
}

TEST_F(InFolder, Png2scxRefusesABmpTheGameWouldReject) {
    // One pixel wider than the 320 that a BMP may have, and opaque white throughout.
    WritePng("breit.png", 321, 1, std::vector<uint8_t>(321 * 4, 255));
    RunResult r = RunProgram(
        {Tool("png2scx"), "--palette", SourcePath("data/gfx2.pal"), "--bmp", "breit.bmp", "breit.png", "breit.scx"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("320 x 200"), std::string::npos) << r.err;
    // The refusal has to come before the file is written, not leave a BMP behind.
    EXPECT_FALSE(fs::exists("breit.bmp"));
    // The same picture without --bmp, which shows that the limit belongs to the BMP alone.
    r = RunProgram({Tool("png2scx"), "--palette", SourcePath("data/gfx2.pal"), "breit.png", "breit.scx"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    LoadImage("breit.scx");  // an SCX picture may be wider
    EXPECT_EQ(ImageTable.slots[0].width, 321);
}

// An 8-bit colour of an entry of the default palette, opaque.
std::vector<uint8_t> Opaque(int e, int dr = 0, int dg = 0) {
    // The offsets dr and dg shift red and green to make a near miss of the entry. The sum is cut
    // to eight bits, so the entry must have room for them or the colour wraps round.
    const std::vector<uint8_t> pal = DefaultPalette();
    auto wide = [&](int c) {
        return uint8_t(pal[size_t(e) * 3 + size_t(c)] << 2 | pal[size_t(e) * 3 + size_t(c)] >> 4);
    };
    return {uint8_t(wide(0) + dr), uint8_t(wide(1) + dg), wide(2), 255};
}

// Joins single pixels into a picture one row high; the width given to WritePng must equal their
// number.
std::vector<uint8_t> Row(const std::vector<std::vector<uint8_t>>& pixels) {
    std::vector<uint8_t> rgba;
    for (const auto& p : pixels) rgba.insert(rgba.end(), p.begin(), p.end());
    return rgba;
}

TEST_F(InFolder, Png2scxSumsUpWhatThePixelsBecame) {
    // Water exactly and 5 away (3, 4, 0), transparent, foam, one solid.
    WritePng("bild.png", 5, 1, Row({Opaque(164), Opaque(164, 3, 4), {0, 0, 0, 0}, Opaque(165), Opaque(4)}));
    RunResult r = RunProgram({Tool("png2scx"), "--palette", SourcePath("data/gfx2.pal"), "bild.png", "bild.scx"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The whole summary is compared. Its counts cover every pixel, 2 + 1 + 1 + 1 = 5, and the
    // largest distance comes from the shifted water pixel: the root of 3 * 3 + 4 * 4 is 5.
    EXPECT_EQ(r.out,
              "png2scx: bild.scx: 5 x 1: 2 pixels water (164), 1 empty (0), 1 foam (165), 1 solid; "
              "largest colour distance of a match 5.0\n");
    LoadImage("bild.scx");
    const uint8_t want[] = {164, 164, 0, 165, 4};
    for (int x = 0; x < 5; x++) EXPECT_EQ(ImageTable.slots[0].pixels[x], want[x]) << x;
}

// "-" is the standard output, for the SCX picture or the BMP, and the summary
// goes to standard error instead.
TEST_F(InFolder, Png2scxWritesToTheStandardOutputAsToAFile) {
    WritePng("bild.png", 5, 1, Row({Opaque(164), Opaque(4), {0, 0, 0, 0}, Opaque(165), Opaque(4)}));
    const std::string pal = SourcePath("data/gfx2.pal");
    ASSERT_EQ(RunProgram({Tool("png2scx"), "--palette", pal, "--bmp", "bild.bmp", "bild.png", "bild.scx"}).exitCode, 0);
    const RunResult scx = RunProgram({Tool("png2scx"), "--palette", pal, "bild.png", "-"});
    ASSERT_EQ(scx.exitCode, 0) << scx.err;
    EXPECT_TRUE(scx.out == ReadFileText("bild.scx"));
    EXPECT_EQ(scx.err.rfind("png2scx: -: 5 x 1: ", 0), 0u) << scx.err;
    const RunResult bmp = RunProgram({Tool("png2scx"), "--palette", pal, "--bmp", "-", "bild.png", "b.scx"});
    ASSERT_EQ(bmp.exitCode, 0) << bmp.err;
    EXPECT_TRUE(bmp.out == ReadFileText("bild.bmp"));
    EXPECT_FALSE(fs::exists("-"));
    const RunResult both = RunProgram({Tool("png2scx"), "--palette", pal, "--bmp", "-", "bild.png", "-"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_EQ(both.err.rfind("png2scx: OUT.scx and --bmp cannot both be the standard output (usage: ", 0), 0u)
        << both.err;
}

// Colour 0 painted opaque is not empty: it becomes a solid entry, and the
// converter says so, unless --empty names it.
TEST_F(InFolder, Png2scxWarnsOfOpaqueColourZeroAndTakesAColourAsEmpty) {
    // The middle pixel has a colour but no opacity, so it must count as empty whatever its colour
    // says.
    WritePng("bild.png", 3, 1, Row({Opaque(0), {9, 9, 9, 0}, Opaque(4)}));
    RunResult r = RunProgram({Tool("png2scx"), "--palette", SourcePath("data/gfx2.pal"), "bild.png", "a.scx"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    // The hex digits are entry 0 widened to eight bits: 5, 9 and 21 become 20, 36 and 85, or 14,
    // 24 and 55 in hex.
    EXPECT_NE(r.err.find("warning: 1 opaque pixels have colour 0's RGB #142455"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--empty 142455"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 empty (0), 0 foam (165), 2 solid"), std::string::npos) << r.out;
    LoadImage("a.scx");
    // Any solid entry will do; which one is nearest is left to the converter.
    EXPECT_NE(ImageTable.slots[0].pixels[0], 0);

    // The colour is accepted with and without the leading #. Now the opaque pixel joins the
    // transparent one as empty, and the warning goes away.
    for (const char* colour : {"142455", "#142455"}) {
        r = RunProgram(
            {Tool("png2scx"), "--palette", SourcePath("data/gfx2.pal"), "--empty", colour, "bild.png", "b.scx"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "") << colour;
        EXPECT_NE(r.out.find("2 empty (0), 0 foam (165), 1 solid"), std::string::npos) << r.out;
    }
    LoadImage("b.scx");
    // In slot 1, since a.scx was loaded into slot 0 before.
    EXPECT_EQ(ImageTable.slots[1].pixels[0], 0);
    EXPECT_EQ(ImageTable.slots[1].pixels[2], 4);
}

// A PNG of any colour type and bit depth, written with libpng's own calls.
// sample(x, y, c) gives channel c as a 16-bit value (gray, or red, green,
// blue; alpha last), or the palette index for a palette picture.
void WritePngOf(const std::string& path, uint32_t w, uint32_t h, int type, int depth,
                const std::function<int(uint32_t, uint32_t, int)>& sample, const std::vector<png_color>& palette = {},
                const std::vector<png_byte>& paletteAlpha = {}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, w, h, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!paletteAlpha.empty()) png_set_tRNS(png, info, paletteAlpha.data(), int(paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    const int channels = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_PALETTE ? 1
                         : type == PNG_COLOR_TYPE_GRAY_ALPHA                           ? 2
                         : type == PNG_COLOR_TYPE_RGB                                  ? 3
                                                                                       : 4;
    std::vector<png_byte> row(size_t(w) * size_t(channels) * 2 + 1);
    for (uint32_t y = 0; y < h; y++) {
        std::fill(row.begin(), row.end(), 0);
        for (uint32_t x = 0; x < w; x++)
            for (int c = 0; c < channels; c++) {
                const int v = sample(x, y, c);
                const size_t at = size_t(x) * size_t(channels) + size_t(c);
                if (depth == 16) {
                    row[at * 2] = png_byte(v >> 8);
                    row[at * 2 + 1] = png_byte(v);
                } else if (depth == 8) {
                    row[at] = png_byte(type == PNG_COLOR_TYPE_PALETTE ? v : v >> 8);
                } else {  // palette indices of 4 bits
                    row[at / 2] = png_byte(row[at / 2] | v << (at % 2 ? 0 : 4));
                }
            }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    ASSERT_EQ(std::fclose(file), 0);
}

// The default water colour, #1C59A2, at 8 bits and widened to 16 (v * 257).
constexpr int Water16[3] = {0x1C * 257, 0x59 * 257, 0xA2 * 257};

// The same picture at two bit depths of one colour type gives the same
// picture for the game: 16-bit samples are not taken as linear light.
TEST_F(InFolder, Png2scxMapsSixteenBitPicturesLikeTheirEightBitTwins) {
    // 4 x 2: water, its neighbours in shades, half-transparent and clear.
    auto rgb = [](uint32_t x, uint32_t y, int c) {
        const int shade = int(x + 4 * y) * 9 * 257;
        return x == 0 ? Water16[c] : std::min(65535, Water16[c] / 2 + shade);
    };
    auto alpha = [](uint32_t x, uint32_t) { return x == 3 ? 0 : x == 2 ? 127 * 257 : 65535; };
    const std::vector<png_color> palette = {
        {0x1C, 0x59, 0xA2}, {0x10, 0x90, 0x20}, {0xF0, 0xE0, 0xD0}, {0x00, 0x00, 0x00}};
    struct Case {
        const char* name;
        int type;
        int depths[2];
        std::function<int(uint32_t, uint32_t, int)> sample;
        std::vector<png_byte> paletteAlpha;
    } cases[] = {
        {"gray", PNG_COLOR_TYPE_GRAY, {8, 16}, [&](uint32_t x, uint32_t y, int) { return rgb(x, y, 1); }, {}},
        {"gray+alpha",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         {8, 16},
         [&](uint32_t x, uint32_t y, int c) { return c == 1 ? alpha(x, y) : rgb(x, y, 1); },
         {}},
        {"RGB", PNG_COLOR_TYPE_RGB, {8, 16}, rgb, {}},
        {"RGBA",
         PNG_COLOR_TYPE_RGB_ALPHA,
         {8, 16},
         [&](uint32_t x, uint32_t y, int c) { return c == 3 ? alpha(x, y) : rgb(x, y, c); },
         {}},
        {"palette",
         PNG_COLOR_TYPE_PALETTE,
         {4, 8},
         [](uint32_t x, uint32_t y, int) { return int(x + y) % 4; },
         {255, 255, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> scx[2];
        for (int k = 0; k < 2; k++) {
            const std::string png = c.depths[k] == 16 ? "p16.png" : c.depths[k] == 8 ? "p8.png" : "p4.png";
            WritePngOf(png, 4, 2, c.type, c.depths[k], c.sample,
                       c.type == PNG_COLOR_TYPE_PALETTE ? palette : std::vector<png_color>{}, c.paletteAlpha);
            const RunResult r = RunProgram({Tool("png2scx"), "--palette", SourcePath("data/gfx2.pal"), png, "out.scx"});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            scx[k] = ReadFileBytes("out.scx");
        }
        EXPECT_TRUE(scx[0] == scx[1]) << "bit depths " << c.depths[0] << " and " << c.depths[1] << " differ";
        if (c.type != PNG_COLOR_TYPE_GRAY && c.type != PNG_COLOR_TYPE_GRAY_ALPHA) {
            ASSERT_EQ(scx[1].size(), 778u + 8u);
            EXPECT_EQ(scx[1][778], 164) << "#1C59A2 is the water's colour";
        }
    }
}

// A PNG chunk by hand: length, type, data and its checksum.
std::string Chunk(const char* type, const std::string& data, uint32_t claimed = UINT32_MAX) {
    const uint32_t length = claimed == UINT32_MAX ? uint32_t(data.size()) : claimed;
    std::string out;
    for (int s = 24; s >= 0; s -= 8) out += char(length >> s);
    const std::string body = std::string(type) + data;
    out += body;
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    for (int s = 24; s >= 0; s -= 8) out += char(crc >> s);
    return out;
}

std::string Ihdr(uint32_t w, uint32_t h) {
    std::string d;
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) d += char(v >> s);
    d += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    return Chunk("IHDR", d);
}

const std::string PngSignature = "\x89PNG\r\n\x1a\n";

// The game holds at most 591,360 pixels of a picture (its 640 KB heap less
// the screen's 64,000 bytes): one pixel more is refused by the header,
// before any pixel is allocated or decoded.
TEST_F(InFolder, Png2scxRefusesAPictureLargerThanTheGameCanLoad) {
    const std::string pal = SourcePath("data/gfx2.pal");
    auto opaque = [](uint32_t, uint32_t, int c) { return c == 3 ? 65535 : Water16[c % 3]; };
    WritePngOf("most.png", 768, 770, PNG_COLOR_TYPE_RGB_ALPHA, 8, opaque);
    RunResult r = RunProgram({Tool("png2scx"), "--palette", pal, "most.png", "most.scx"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileBytes("most.scx").size(), 778u + 591360u);

    WriteFile("tall.png", PngSignature + Ihdr(1, 591361) + Chunk("IDAT", "x"));
    WriteFile("square.png", PngSignature + Ihdr(769, 769) + Chunk("IDAT", "x"));
    WriteFile("huge.png", PngSignature + Ihdr(65535, 65535) + Chunk("IDAT", "x"));
    WriteFile("wider.png", PngSignature + Ihdr(65536, 1) + Chunk("IDAT", "x"));
    // A text chunk that claims 2 GB in a file of 61 bytes is not read into memory.
    WriteFile("text.png", PngSignature + Ihdr(1, 1) + Chunk("tEXt", "a", 0x7FFFFFF0u));
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"square.png", "square.png is 769 x 769 pixels: more than 591360 pixels"},
        {"huge.png", "huge.png is 65535 x 65535 pixels: more than 591360 pixels"},
        {"tall.png", "cannot read tall.png: Invalid IHDR data (Image height exceeds user limit in IHDR)"},
        {"wider.png", "cannot read wider.png: Invalid IHDR data (Image width exceeds user limit in IHDR)"},
        {"text.png", "cannot read text.png: a tEXt chunk of 2147483632 bytes: more than 1048576"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        r = RunProgram({Tool("png2scx"), "--palette", pal, c.file, "o.scx"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.rfind(std::string("png2scx: ") + c.says, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_FALSE(fs::exists("o.scx"));
    }
}

// A whole 1 x 1 picture with these chunks before its pixels.
std::string PngWith(const std::string& chunks) {
    const unsigned char row[5] = {0, 10, 20, 30, 255};  // filter 0, one RGBA pixel
    unsigned char packed[64];
    uLongf size = sizeof packed;
    compress(packed, &size, row, sizeof row);
    return PngSignature + Ihdr(1, 1) + chunks + Chunk("IDAT", std::string(reinterpret_cast<char*>(packed), size)) +
           Chunk("IEND", "");
}

std::string Repeated(const std::string& chunk, size_t count) {
    std::string out;
    out.reserve(chunk.size() * count);
    for (size_t i = 0; i < count; i++) out += chunk;
    return out;
}

// A tEXt chunk's data: the key "k", its NUL and so many bytes of text. Built
// by appending: GCC 12's -Wrestrict takes "k" + std::string for an overlap.
std::string TextData(size_t values) {
    std::string data = "k";
    data.push_back('\0');
    data.append(values, 'v');
    return data;
}

// The ancillary chunks' limits, at the edge and one past it; libpng itself
// skips the chunks it does not keep without counting them.
TEST_F(InFolder, Png2scxKeepsTheChunkLimits) {
    const std::string pal = SourcePath("data/gfx2.pal");
    const std::string text = Chunk("tEXt", std::string("k\0v", 3));
    const struct {
        const char* name;
        std::string chunks;
        const char* says;  // "" when it converts
    } cases[] = {
        {"1000 text chunks", Repeated(text, 1000), ""},
        {"1001 text chunks", Repeated(text, 1001), "cannot read c.png: more than 1000 ancillary chunks"},
        {"200000 private chunks", Repeated(Chunk("prVt", ""), 200000),
         "cannot read c.png: more than 1000 ancillary chunks"},
        {"a text chunk of 1 MiB", Chunk("tEXt", TextData((1 << 20) - 2)), ""},
        {"a text chunk of 2 MiB", Chunk("tEXt", TextData(2 << 20)),
         "cannot read c.png: a tEXt chunk of 2097154 bytes: more than 1048576"},
        {"a private chunk one byte over", Chunk("prVt", std::string((1 << 20) + 1, 'x')),
         "cannot read c.png: a prVt chunk of 1048577 bytes: more than 1048576"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("c.png", PngWith(c.chunks));
        const RunResult r = RunProgram({Tool("png2scx"), "--palette", pal, "c.png", "c.scx"});
        if (c.says[0] == 0) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(fs::exists("c.scx"));
        } else {
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.err, std::string("png2scx: ") + c.says + "\n");
            EXPECT_FALSE(fs::exists("c.scx"));
        }
        fs::remove("c.scx");
    }
}

// A FIFO without a writer is an empty file at once, as the picture and as
// the palette; one that feeds chunks for ever is refused at the count.
TEST_F(InFolder, Png2scxReadsFifosWithinItsLimits) {
    const std::string pal = SourcePath("data/gfx2.pal");
    WritePng("bild.png", 1, 1, Opaque(4));
    ASSERT_EQ(mkfifo("idle", 0600), 0);
    RunResult r = RunProgram({Tool("png2scx"), "--palette", pal, "idle", "o.scx"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "png2scx: idle is not a PNG file\n");
    r = RunProgram({Tool("png2scx"), "--palette", "idle", "bild.png", "o.scx"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "png2scx: idle holds fewer than 768 bytes: not a palette\n");

    ASSERT_EQ(mkfifo("endless", 0600), 0);
    std::thread writer([] {
        const int fd = open("endless", O_WRONLY);
        if (fd < 0) return;
        const std::string start = PngSignature + Ihdr(1, 1), chunk = Chunk("prVt", std::string(100, 'x'));
        // Until the reader goes away (EPIPE: HostWriteAll keeps the signal back).
        if (HostWriteAll(fd, start.data(), start.size()) == 0)
            while (HostWriteAll(fd, chunk.data(), chunk.size()) == 0) {
            }
        close(fd);
    });
    r = RunProgram({Tool("png2scx"), "--palette", pal, "endless", "o.scx"});
    writer.join();
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "png2scx: cannot read endless: more than 1000 ancillary chunks\n");
    EXPECT_FALSE(fs::exists("o.scx"));
}

TEST_F(InFolder, Png2scxRefusesWithOneLine) {
    WriteFile("text.png", std::string("this is no picture, whatever its name says"));
    WritePng("bild.png", 1, 1, Opaque(4));
    const std::string pal = SourcePath("data/gfx2.pal");
    // Every refusal is exit 2; the usage only where the command's form is wrong.
    struct Case {
        std::vector<std::string> args;
        bool usage;
        const char* says;
    } cases[] = {
        {{"--bogus", "bild.png", "o.scx"}, true, "unknown option '--bogus'"},
        {{"bild.png"}, true, "want one PNG and one SCX file name"},
        {{"--palette"}, true, "--palette needs a value"},
        {{"--empty", "12345G", "bild.png", "o.scx"}, true, "bad --empty colour '12345G'"},
        {{"--palette", pal, "text.png", "o.scx"}, false, "text.png is not a PNG file"},
        {{"--palette", pal, "none.png", "o.scx"}, false, "cannot read none.png: no such file or directory"},
        {{"bild.png", "o.scx"},
         false,
         "cannot read the palette gfx2.pal: no such file or directory (the default; --palette FILE names another)"},
        {{"--palette", ".", "bild.png", "o.scx"}, false, "cannot read the palette .: it is a folder"},
        {{"--palette", "bild.png", "bild.png", "o.scx"}, false, "bild.png holds fewer than 768 bytes"},
        {{"--palette", pal, "bild.png", "no/such/o.scx"}, false, "cannot write no/such/o.scx: no such folder no/such"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {Tool("png2scx")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RunResult r = RunProgram(argv);
        SCOPED_TRACE(c.says);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.rfind("png2scx: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("usage:") != std::string::npos, c.usage) << r.err;
        EXPECT_FALSE(fs::exists("o.scx"));
    }
}

}  // namespace
