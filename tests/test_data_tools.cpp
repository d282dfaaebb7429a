// The default data files: made by mkdata from data/src, fit for the game; and
// the png2scx converter.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <filesystem>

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

TEST_F(InFolder, Png2scxRefusesWithOneLine) {
    // A file with the right ending and the wrong content, to show that the content decides.
    WriteFile("text.png", std::string("this is no picture, whatever its name says"));
    WritePng("bild.png", 1, 1, Opaque(4));
    // Passed by its full path, because no gfx2.pal is put into the scratch folder. The row that
    // leaves --palette out depends on that: the default name is then not found.
    const std::string pal = SourcePath("data/gfx2.pal");
    // Every refusal is exit 2; the usage only where the command's form is wrong.
    struct Case {
        std::vector<std::string> args;
        bool usage;
        // A part of the message that must appear somewhere in the line.
        const char* says;
    } cases[] = {
        {{"--bogus", "bild.png", "o.scx"}, true, "unknown option '--bogus'"},
        {{"bild.png"}, true, "want one PNG and one SCX file name"},
        {{"--palette"}, true, "--palette needs a value"},
        {{"--empty", "12345G", "bild.png", "o.scx"}, true, "bad --empty colour '12345G'"},
        {{"--palette", pal, "text.png", "o.scx"}, false, "text.png is not a PNG file"},
        {{"--palette", pal, "none.png", "o.scx"}, false, "cannot read none.png: no such file or directory"},
        {{"bild.png", "o.scx"}, false, "cannot read the palette gfx2.pal (the default; --palette FILE names another)"},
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
        // Checks both directions: the usage must be there where the row expects it and must be
        // absent where it does not.
        EXPECT_EQ(r.err.find("usage:") != std::string::npos, c.usage) << r.err;
        // No refusal may leave an output file, and one left by an earlier row would be caught as
        // well.
        EXPECT_FALSE(fs::exists("o.scx"));
    }
}

}  // namespace
