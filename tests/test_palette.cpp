// The palette file: 768 bytes straight into the Palette, and the stops when
// it is missing or short.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "imagefiles/fatal.h"
#include "imagefiles/palette.h"
#include "imagefiles/palettemap.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "tests/support/fixtures.h"
#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

// Byte i is i * 13 + seed modulo 256: seed 3 gives 3, 16, 29 and so on. As 13 is odd, 256 bytes in
// a row all differ, so data that lands shifted by a few places fails the comparison.
std::vector<uint8_t> Colours(size_t size, int seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++) bytes[i] = uint8_t(i * 13 + size_t(seed));
    return bytes;
}

using PaletteFile = ScratchFolder;

TEST_F(PaletteFile, ReadsTheFirst768BytesUnchanged) {
    for (size_t size : {768u, 769u, 5000u}) {
        SCOPED_TRACE(size);
        // The size doubles as the seed: modulo 256 the three fills start at 0, 1 and 136, so bytes
        // left over from one round cannot pass for those of the next.
        std::vector<uint8_t> bytes = Colours(size, int(size));  // values up to 255, none limited to 63
        WriteFile("gfx2.pal", bytes);
        std::memset(Palette, 0, sizeof Palette);
        LoadPalette("gfx2.pal");
        EXPECT_EQ(std::memcmp(Palette, bytes.data(), 768), 0);
        EXPECT_EQ(Palette[767], bytes[767]);
    }
}

TEST_F(PaletteFile, LeavesTheDisplayAlone) {
    // A uniform 9 goes to the display first, as a known state. The file written below starts 1,
    // 14, 27, so any of its colours reaching the display would show.
    std::memset(Palette, 9, sizeof Palette);
    SetPalette();
    // Counted only after SetPalette, whose own writes must not matter. The count also catches a
    // rewrite with equal values, which the look at colourTable would miss.
    const uint32_t writes = Vga.colourWrites;
    WriteFile("gfx2.pal", Colours(768, 1));
    LoadPalette("gfx2.pal");
    EXPECT_EQ(Vga.colourWrites, writes);
    for (uint8_t c : Vga.colourTable) ASSERT_EQ(c, 9);
}

// The place is printed as four hex digits each for segment and offset, the code as at least three
// decimal digits. With a three-digit code the text is 33 characters, well within the buffer.
std::string Report(int code, ErrorPlace at) {
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\r\n", code, at.segment, at.offset);
    return text;
}

TEST(PaletteStops, EveryFailureEndsWithTheRunTimeErrorReportAndOneLineOnTheFile) {
    struct Case {
        const char* what;
        int size;  // -1: no file; -2: a folder of that name
        int exitCode;
        std::string out;
        std::string err;  // after "splash-headless: ", with DIR for the data folder
    } cases[] = {
        {"missing", -1, 2, "Runtime error 002 at 3100:0010.", "gfx2.pal: no such file in DIR"},
        {"a folder", -2, 5, Report(5, place::PaletteOpen), "gfx2.pal in DIR is a folder, not a file"},
        {"empty", 0, 100, Report(100, place::PaletteRead),
         "gfx2.pal in DIR: too short: it ends after 0 bytes, 768 were needed"},
        {"one byte short", 767, 100, "Runtime error 100 at 3100:0020.\r\n",
         "gfx2.pal in DIR: too short: it ends after 767 bytes, 768 were needed"},
    };
    // The first case's literal stops short of the line end that the other expected reports carry,
    // so it is added before the loop.
    cases[0].out += "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir data;
        WriteTestData(data.path);
        // Everything but the palette stays as WriteTestData left it, so the palette alone decides
        // how the run ends. The removal has to come first: a folder cannot be created where a file
        // of that name stands.
        fs::remove(data / "gfx2.pal");
        if (c.size == -2) fs::create_directory(data / "gfx2.pal");
        if (c.size >= 0) WriteFile(data / "gfx2.pal", Colours(size_t(c.size), 3));
        RunResult r = RunHeadless({"--data", data.path, "--frames", "1"});
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        std::string err = c.err;
        // The message names the folder with symbolic links resolved, hence canonical. Each case's
        // err must contain DIR, as replace throws when find comes back with npos.
        err.replace(err.find("DIR"), 3, fs::canonical(data.path).string());
        EXPECT_EQ(r.err, "splash-headless: " + err + "\n");
    }
}

}  // namespace

// The mapping's quick search finds what a search of every entry finds, the
// first of equally near entries included, for colours of the whole cube.
TEST(PaletteMap, QuickSearchMatchesTheFullSearch) {
    std::vector<uint8_t> palettes[2] = {ReadFileBytes(SourcePath("data/gfx2.pal")), std::vector<uint8_t>(768)};
    // The values are multiples of 4 from 0 to 60: the first two entries are (0, 4, 12) and (20,
    // 28, 36). Such coarse steps make equal distances frequent, which puts the choice among ties
    // to the test.
    for (size_t i = 0; i < 768; i++) palettes[1][i] = uint8_t((i * 37 / 5) % 64 & ~3u);  // many equal entries
    uint32_t seed = 12345;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 40000; i++) {
        // The fixed seed makes the 40000 colours the same in every run. The low byte of the state
        // goes unused because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        rgba.insert(rgba.end(), {uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24), 255});
    }
    // Eighteen more colours along a line through the cube, from (0, 255, 0) to (255, 0, 127), so
    // extreme channel values are certain to occur.
    for (int v = 0; v < 256; v += 15) rgba.insert(rgba.end(), {uint8_t(v), uint8_t(255 - v), uint8_t(v / 2), 255});
    for (const std::vector<uint8_t>& palette : palettes) {
        MapSummary summary;
        const std::vector<uint8_t> pixels = MapOntoPalette(rgba.data(), rgba.size() / 4, palette, nullptr, summary);
        long farthest = 0;
        for (size_t i = 0; i < pixels.size(); i++) {
            long d = 0;
            // The index is compared and not just the distance, so a later entry that is equally
            // near counts as a failure.
            ASSERT_EQ(pixels[i], NearestColour(palette, rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], &d)) << i;
            farthest = std::max(farthest, d);
        }
        EXPECT_EQ(summary.farthest, farthest);
    }
}
