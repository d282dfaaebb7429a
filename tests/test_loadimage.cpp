// Loading SCX and 8-bit BMP pictures into the image table, and every way a
// bad picture file ends the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "imagefiles/fatal.h"
#include "imagefiles/loadimage.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "tests/support/bmp.h"
#include "tests/support/fixtures.h"
#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

// Returns a copy, so the result outlives the slot's block. A slot without a block gives an empty
// vector instead of reading through a null pointer.
std::vector<uint8_t> SlotPixels(int slot) {
    const ImageSlot& s = ImageTable.slots[slot];
    if (s.pixels == nullptr) return {};
    return std::vector<uint8_t>(s.pixels, s.pixels + size_t(s.width) * s.height);
}

using Loading = ScratchFolder;

// The file's palette lies in bytes 10 to 777, and the pixels follow at 778. The file's byte for
// entry k is k + 10 and Palette holds k % 64, which differ for every k, so even one copied byte
// would show. The write counter also catches colours sent to the display without a change to
// Palette.
TEST_F(Loading, ScxPixelsArriveTopRowFirstAndItsPaletteIsIgnored) {
    std::vector<uint8_t> file = MakeScx(5, 3, Pattern(5, 3));
    for (size_t i = 10; i < 778; i++) file[i] = uint8_t(i);
    WriteFile("bild.scx", file);
    for (int i = 0; i < 768; i++) Palette[i] = uint8_t(i % 64);
    const uint32_t writes = Vga.colourWrites;
    LoadImage("bild.scx");
    EXPECT_EQ(ImageTable.count, 1);
    EXPECT_EQ(ImageTable.slots[0].width, 5);
    EXPECT_EQ(ImageTable.slots[0].height, 3);
    EXPECT_EQ(SlotPixels(0), Pattern(5, 3));
    for (int i = 0; i < 768; i++) ASSERT_EQ(Palette[i], i % 64) << i;
    EXPECT_EQ(Vga.colourWrites, writes);
}

// The extra byte 99 must neither reach the pixels nor stop the load. Loading a.scx a second time
// gives it a block of its own, so releasing one slot's pixels does not take away the other's.
TEST_F(Loading, EachLoadFillsTheNextSlotAndBytesAfterThePixelsAreIgnored) {
    std::vector<uint8_t> first = MakeScx(2, 2, {1, 2, 3, 4});
    first.push_back(99);
    WriteFile("a.scx", first);
    WriteFile("b.scx", MakeScx(1, 3, {7, 8, 9}));
    LoadImage("a.scx");
    LoadImage("b.scx");
    LoadImage("a.scx");
    EXPECT_EQ(ImageTable.count, 3);
    EXPECT_EQ(SlotPixels(0), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(SlotPixels(1), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(SlotPixels(2), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_NE(ImageTable.slots[0].pixels, ImageTable.slots[2].pixels);
}

// The expected pixels are given top row first while the file stores the bottom row first, so a
// missing flip shows in pictures of several rows. 320 x 200 is the largest size the loader takes.
TEST_F(Loading, BmpRowsComeBottomUpWithTheirPaddingDropped) {
    // Widths 1 to 5 have padding 3, 2, 1, 0 and 3; 318 has 2.
    struct Case {
        uint16_t w, h;
    } cases[] = {{1, 1}, {1, 4}, {2, 3}, {3, 2}, {4, 5}, {5, 3}, {318, 7}, {320, 200}, {7, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ImageTable.count = 1;  // keep the Palette out of it
        WriteFile("bild.bmp", MakeBmp(BmpOf(c.w, c.h, Pattern(c.w, c.h))));
        LoadImage("bild.bmp");
        EXPECT_EQ(ImageTable.count, 2);
        EXPECT_EQ(ImageTable.slots[1].width, c.w);
        EXPECT_EQ(ImageTable.slots[1].height, c.h);
        EXPECT_EQ(SlotPixels(1), Pattern(c.w, c.h));
        // The count goes back to 1 on the next pass and the same slot is filled again, so its
        // block has to be given back first or its pointer would be lost. ReleaseMemory needs the
        // size that was taken, here width times height.
        ReleaseMemory(ImageTable.slots[1].pixels, uint32_t(c.w) * c.h);
        ImageTable.slots[1] = {};
    }
}

// The loader works out the padding from the header's file size rather than from the width. The
// cases fit (stored - 1078 - w * h) / h, cut toward zero: 1082 - 1078 - 1 over one row is 3, and 3
// bytes short over 5 rows is 0. The 1078 bytes are the headers and the colour table in front of
// the rows.
TEST_F(Loading, BmpPaddingComesFromTheStoredFileSize) {
    struct Case {
        const char* what;
        uint16_t w, h;
        int padding;     // what the file holds after each row
        int32_t stored;  // the header's file size
    } cases[] = {
        {"width 1, height 1, size 1082: 3 bytes", 1, 1, 3, 1082},
        // Short by fewer than height bytes: the quotient is truncated to 0.
        {"3 bytes short over 5 rows", 8, 5, 0, 1078 + 40 - 3},
        {"4 bytes short over 5 rows", 8, 5, 0, 1078 + 40 - 4},
        // A little long: the remainder over height is dropped as well.
        {"4 bytes long over 5 rows", 8, 5, 0, 1078 + 40 + 4},
        {"padding of 7", 6, 3, 7, 1078 + 3 * (6 + 7)},
        // More padding than the 320-byte row buffer holds.
        {"padding of 1000", 3, 2, 1000, 1078 + 2 * (3 + 1000)},
        {"padding of 65535", 2, 2, 65535, 1078 + 2 * (2 + 65535)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageTable.count = 1;
        // The padding written to the file and the size stored in its header are set apart, so that
        // a case can make them disagree.
        WriteFile("bild.bmp", MakeBmp(BmpOf(c.w, c.h, Pattern(c.w, c.h), c.padding, c.stored)));
        LoadImage("bild.bmp");
        EXPECT_EQ(ImageTable.count, 2);
        EXPECT_EQ(SlotPixels(1), Pattern(c.w, c.h));
        ReleaseMemory(ImageTable.slots[1].pixels, uint32_t(c.w) * c.h);
        ImageTable.slots[1] = {};
    }
}

// Width 0x00070005 counts as 5 and height 0xFFFF0003 as 3. Read in full, either one would be far
// beyond 320 x 200 and the picture would be refused.
TEST_F(Loading, BmpSizeFieldsCountOnlyTheirLow16Bits) {
    ImageTable.count = 1;
    WriteFile("bild.bmp", MakeBmp(BmpOf(0x00070005, 0xFFFF0003, Pattern(5, 3))));
    LoadImage("bild.bmp");
    EXPECT_EQ(ImageTable.slots[1].width, 5);
    EXPECT_EQ(ImageTable.slots[1].height, 3);
    EXPECT_EQ(SlotPixels(1), Pattern(5, 3));
}

// A null pixel pointer is a valid state of a counted slot, so code that walks the table must allow
// for it. The side that is not 0 is kept. Width 0x10000 has low 16 bits of 0 and so counts as
// empty. A BMP of height 0 is absent here because it ends the program with error 200.
TEST_F(Loading, EmptyPicturesHaveNoBlockAndStillTakeASlot) {
    WriteFile("w0.scx", MakeScx(0, 9, {}));
    WriteFile("h0.scx", MakeScx(9, 0, {}));
    WriteFile("w0.bmp", MakeBmp(BmpOf(0, 4, {})));
    WriteFile("w65536.bmp", MakeBmp(BmpOf(0x10000, 2, {})));
    const uint32_t heap = HeapInUse();
    for (const char* name : {"w0.scx", "h0.scx", "w0.bmp", "w65536.bmp"}) LoadImage(name);
    EXPECT_EQ(ImageTable.count, 4);
    for (int i = 0; i < 4; i++) EXPECT_EQ(ImageTable.slots[i].pixels, nullptr) << i;
    EXPECT_EQ(ImageTable.slots[0].height, 9);
    EXPECT_EQ(ImageTable.slots[1].width, 9);
    EXPECT_EQ(ImageTable.slots[2].height, 4);
    EXPECT_EQ(ImageTable.slots[3].width, 0);
    EXPECT_EQ(HeapInUse(), heap);
}

// The heap must grow by exactly 100,000 bytes. A size kept in 16 bits would come to 34,464 and
// leave most of the picture outside its block.
TEST_F(Loading, ScxLargerThan64KIsHeldWhole) {
    const uint16_t w = 400, h = 250;  // 100,000 bytes, beyond a 16-bit size
    WriteFile("gross.scx", MakeScx(w, h, Pattern(w, h)));
    const uint32_t heap = HeapInUse();
    LoadImage("gross.scx");
    EXPECT_EQ(HeapInUse(), heap + 100000);
    EXPECT_EQ(SlotPixels(0), Pattern(w, h));
}

// Each file carries the other format's extension. The count starts at 1 so that the BMP goes to
// slot 1 and its colours are not loaded.
TEST_F(Loading, TheKindComesFromTheContentNotTheName) {
    ImageTable.count = 1;
    WriteFile("kanal.scx", MakeBmp(BmpOf(2, 2, {1, 2, 3, 4})));
    WriteFile("bild.bmp", MakeScx(2, 2, {1, 2, 3, 4}));
    LoadImage("kanal.scx");
    LoadImage("bild.bmp");
    // Read as a BMP, the same bytes would be a different picture, and vice versa.
    EXPECT_EQ(SlotPixels(1), (std::vector<uint8_t>{1, 2, 3, 4}));
    // The second load has moved on to slot 2, so both pictures can be compared after both loads.
    EXPECT_EQ(SlotPixels(2), (std::vector<uint8_t>{1, 2, 3, 4}));
}

// The file keeps four bytes per colour, blue first, then green, red and an unused one. Palette
// keeps three, red first, with values of 0 to 63, so each byte is shifted right by 2: 255 becomes
// 63, 128 becomes 32 and 3 becomes 0. Colour 9 therefore moves from file bytes 36 to 38 to Palette
// entries 27 to 29 in reverse order.
TEST_F(Loading, BmpInSlotZeroRebuildsAndSetsThePalette) {
    BmpLayout bmp = BmpOf(1, 1, {0});
    bmp.colours[4 * 9] = 255, bmp.colours[4 * 9 + 1] = 128, bmp.colours[4 * 9 + 2] = 3;
    WriteFile("bild.bmp", MakeBmp(bmp));
    // 0x77 is 119, more than a shifted colour can be, so an entry that the load leaves out cannot
    // pass by chance.
    std::memset(Palette, 0x77, sizeof Palette);
    LoadImage("bild.bmp");
    EXPECT_EQ(Palette[27], 0);   // red 3
    EXPECT_EQ(Palette[28], 32);  // green 128
    EXPECT_EQ(Palette[29], 63);  // blue 255
    for (int e = 0; e < 256; e++) {
        ASSERT_EQ(Palette[e * 3], bmp.colours[size_t(e) * 4 + 2] >> 2) << e;
        ASSERT_EQ(Palette[e * 3 + 1], bmp.colours[size_t(e) * 4 + 1] >> 2) << e;
        ASSERT_EQ(Palette[e * 3 + 2], bmp.colours[size_t(e) * 4] >> 2) << e;
    }
    for (int i = 0; i < 768; i++) ASSERT_EQ(Vga.colourTable[i], Palette[i]) << i;  // sent to the display
}

// The picture in slot 0 decides the colours, and later ones must fit in with them. The load of
// a.scx is there to fill that slot, so that the BMP lands in slot 1.
TEST_F(Loading, BmpInAnotherSlotLeavesThePaletteAndTheDisplayAlone) {
    WriteFile("a.scx", MakeScx(1, 1, {5}));
    WriteFile("bild.bmp", MakeBmp(BmpOf(1, 1, {0})));
    LoadImage("a.scx");
    for (int i = 0; i < 768; i++) Palette[i] = uint8_t(i * 5);
    SetPalette();
    uint8_t shown[768];
    // The copy is taken after SetPalette and before the load, so the display is compared with what
    // it really held rather than with Palette.
    std::memcpy(shown, Vga.colourTable, sizeof shown);
    const uint32_t writes = Vga.colourWrites;
    LoadImage("bild.bmp");
    EXPECT_EQ(ImageTable.count, 2);
    for (int i = 0; i < 768; i++) ASSERT_EQ(Palette[i], uint8_t(i * 5)) << i;
    EXPECT_EQ(std::memcmp(shown, Vga.colourTable, sizeof shown), 0);
    EXPECT_EQ(Vga.writeIndex, 0);
    // Comparing the tables alone would miss a load that sent the same colours again; the write
    // counter would not.
    EXPECT_EQ(Vga.colourWrites, writes);
}

// Looks through the folders of PATH in order and returns the first executable match, or an empty
// string when there is none. An unset PATH counts as empty.
std::string InPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t start = 0; start < dirs.size();) {
        size_t end = dirs.find(':', start);
        // The last folder has no colon after it and runs to the end of the text.
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        // An empty entry, as between two colons, is skipped; otherwise the candidate would be "/"
        // and the program's name, in the root folder.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// ImageMagick's convert, when there is one; the real program rather than
// anything that stands in for it.
std::string FindConvert() {
    // The name magick is tried first, then convert at its usual place, and PATH is searched for
    // convert last. An empty result makes the test skip rather than fail.
    if (std::string magick = InPath("magick"); !magick.empty()) return magick;
    if (access("/usr/bin/convert", X_OK) == 0) return "/usr/bin/convert";
    return InPath("convert");
}

// Checks the loader against a BMP that the tests' own writer did not make, so a mistake shared by
// MakeBmp and the loader would show here.
TEST_F(Loading, BmpWrittenByImageMagickLoadsWithItsColours) {
    const std::string convert = FindConvert();
    if (convert.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    // 23 x 5 (one byte of padding per row) in 20 colours: more than 16, or
    // ImageMagick would write a 4-bit file.
    const int w = 23, h = 5;
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // k runs from 0 to 19, and since 3 and 20 have no common factor the first row alone
            // uses all 20 values. Red is k * 12 + 4, from 4 to 232, so no two values of k share a
            // colour.
            int k = (x * 3 + y * 7) % 20;
            rgb.insert(rgb.end(), {uint8_t(k * 12 + 4), uint8_t(255 - k * 9), uint8_t(k * k % 256)});
        }
    ppm.append(rgb.begin(), rgb.end());
    WriteFile("bild.ppm", ppm);
    RunResult r = RunProgram({convert, "bild.ppm", "-type", "Palette", "-compress", "none", "BMP3:bild.bmp"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<uint8_t> file = ReadFileBytes("bild.bmp");
    // The header fields read below all lie within the first 54 bytes, so this has to hold before
    // they are looked at.
    ASSERT_GE(file.size(), 54u);
    // Reads a 16-bit number with its low byte first; the 32-bit fields are put together from two
    // of them.
    auto word = [&](size_t at) { return uint32_t(file[at] | file[at + 1] << 8); };
    const uint32_t bits = word(28), compression = word(30) | word(32) << 16, offset = word(10) | word(12) << 16;
    // A different layout depends on the installed ImageMagick and says nothing about the loader,
    // so the test skips instead of failing.
    if (bits != 8 || compression != 0 || offset != 1078)
        GTEST_SKIP() << "this ImageMagick wrote " << bits << " bits per pixel, compression " << compression
                     << ", rows at " << offset << ": not the layout the game reads";
    LoadImage("bild.bmp");  // slot 0, so the colours come along
    ASSERT_EQ(ImageTable.slots[0].width, w);
    ASSERT_EQ(ImageTable.slots[0].height, h);
    for (int i = 0; i < w * h; i++) {
        const uint8_t index = ImageTable.slots[0].pixels[i];
        // ImageMagick may number the colours as it likes, so the indices are not compared. Each
        // pixel is looked up in Palette and checked against the colour it was drawn with, shifted
        // to the range 0 to 63.
        for (int c = 0; c < 3; c++) ASSERT_EQ(Palette[index * 3 + c], rgb[size_t(i) * 3 + size_t(c)] >> 2) << i;
    }
}

// The count grows only once the whole picture is in memory: a load that
// fails part-way leaves it where it was. Seen from an exit handler, since a
// failure ends the process.
void ReportCountAtExit() { std::fprintf(stderr, "count %d\n", ImageTable.count); }

// EXPECT_EXIT runs its block in a child process, so the table here stays empty and both names
// start afresh with gut.scx in slot 0. The expected count of 1 is that good picture. The pattern
// covers all of standard error, so nothing else may be written there.
TEST_F(Loading, AFailedLoadLeavesTheCountAlone) {
    WriteFile("gut.scx", MakeScx(2, 1, {1, 2}));
    std::vector<uint8_t> scx = MakeScx(10, 10, Pattern(10, 10));
    scx.pop_back();  // the last pixel is missing
    WriteFile("kurz.scx", scx);
    std::vector<uint8_t> bmp = MakeBmp(BmpOf(3, 2, Pattern(3, 2)));
    bmp.pop_back();  // the last row's padding is one byte short
    WriteFile("kurz.bmp", bmp);
    for (const char* name : {"kurz.scx", "kurz.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(
            {
                LoadImage("gut.scx");
                std::atexit(ReportCountAtExit);
                LoadImage(name);
            },
            testing::ExitedWithCode(100), "^count 1\n$");
    }
}

// ---------------------------------------------------------------- stops of the whole program

std::string Report(int code, ErrorPlace at) {
    // Builds the expected line with the code padded to three digits and the address as two
    // four-digit hex numbers: code 2 at 3000:0010 gives "Runtime error 002 at 3000:0010." and ends
    // in "\r\n".
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\r\n", code, at.segment, at.offset);
    return text;
}

struct Stop {
    const char* what;
    const char* file;  // the data file that is bad
    std::vector<uint8_t> bytes;
    int exitCode;
    // Both are compared as a whole, so an extra line fails the case. "DIR" in err stands for the
    // data folder, whose name is not known until the case runs.
    std::string out, err;
};

// Takes the length from the string, so zero bytes inside it are kept.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Works on a copy, so one good picture can serve many cases. A size beyond the end would add zeros
// rather than cut.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Runs the headless program once per case in a folder of its own. The full set of good data is
// written first and one file then replaced, so a stop can be put down to that file alone.
void RunStops(const std::vector<Stop>& stops) {
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.what);
        TempDir data;
        WriteTestData(data.path);
        WriteFile(data / s.file, s.bytes);
        RunResult r = RunHeadless({"--data", data.path, "--frames", "1"});
        EXPECT_EQ(r.exitCode, s.exitCode);
        EXPECT_EQ(r.out, s.out);
        std::string err = s.err;
        // The program names the folder with its links resolved, so the plain temporary path might
        // not match. One replacement is enough, as the expected texts name the folder once.
        if (size_t at = err.find("DIR"); at != std::string::npos) err.replace(at, 3, fs::canonical(data.path).string());
        EXPECT_EQ(r.err, err);
    }
}

// The game's line, then the program's on the file and its folder.
const std::string NotAPicture =
    "ERROR: kanal.scx is not a .bmp or .scx File\nsplash-headless: kanal.scx in DIR: neither a BMP nor an SCX "
    "picture\n";
const std::string Not8Bit = "kanal.scx ist kein 8 Bit BMP\nsplash-headless: kanal.scx in DIR: not an 8-bit BMP\n";
const std::string TooLarge =
    "kanal.scx hat zu gro\u00DFe Ausma\u00DFe\nsplash-headless: kanal.scx in DIR: a BMP larger than 320 x 200\n";

// These files are refused by their signature or header, before any row is read, so several are cut
// to 1078 bytes without a pixel. A height of -5 marks a picture stored top-down; its low 16 bits
// are 65531, so it is refused as too large.
TEST(LoadStops, PicturesTheLoaderRejectsEndWithOneLineAndCode1) {
    std::vector<uint8_t> pixels = Pattern(1, 1);
    BmpLayout deep = BmpOf(640, 480, {});
    deep.bits = 24;
    // This one breaks both rules, 4 bits and 1000 wide. The expected message is the one about
    // bits, which fixes the order of the two checks.
    BmpLayout fourBitWide = BmpOf(1000, 2, {});
    fourBitWide.bits = 4;
    RunStops({
        {"no signature", "kanal.scx", Bytes("XYZ"), 1, "", NotAPicture},
        {"lower-case bm", "kanal.scx", Bytes("bm" + std::string(100, '\0')), 1, "", NotAPicture},
        {"lower-case ri", "kanal.scx", Bytes("ri" + std::string(800, '\0')), 1, "", NotAPicture},
        {"half a signature", "kanal.scx", Bytes("BX"), 1, "", NotAPicture},
        {"24 bits, 640 x 480", "kanal.scx", Cut(MakeBmp(deep), 1078), 1, "", Not8Bit},
        {"4 bits and too wide: bits first", "kanal.scx", Cut(MakeBmp(fourBitWide), 1078), 1, "", Not8Bit},
        {"321 x 200", "kanal.scx", MakeBmp(BmpOf(321, 200, Pattern(321, 200))), 1, "", TooLarge},
        {"320 x 201", "kanal.scx", MakeBmp(BmpOf(320, 201, Pattern(320, 201))), 1, "", TooLarge},
        {"stored top-down", "kanal.scx", Cut(MakeBmp(BmpOf(5, uint32_t(-5), {})), 1078), 1, "", TooLarge},
        {"the name is the one given", "zeiger.scx", Bytes("GIF89a"), 1, "",
         "ERROR: zeiger.scx is not a .bmp or .scx File\n"
         "splash-headless: zeiger.scx in DIR: neither a BMP nor an SCX picture\n"},
    });
}

// A read that finds the end of the file: the program's line after the report.
std::string Short(const std::string& file, int size, int needed) {
    // needed is the file size at which the failed read would have been satisfied, not the number
    // of bytes lacking. The signature is read as two bytes, so a file of one byte reports 1 and 2.
    return "splash-headless: " + file + " in DIR: too short: it ends after " + std::to_string(size) +
           (size == 1 ? " byte, " : " bytes, ") + std::to_string(needed) + " were needed\n";
}

TEST(LoadStops, FileFailuresEndWithTheRunTimeErrorReportAndOneLineOnTheFile) {
    // The picture is 778 bytes of header and palette and 100 pixels, 878 in all. Cut at 500 it
    // fails at the pixels and not in the palette, because the palette is skipped without being
    // read.
    std::vector<uint8_t> scx = MakeScx(10, 10, Pattern(10, 10));
    // Two rows of 3 pixels and 1 byte of padding follow the first 1078 bytes, 1086 in all. A file
    // cut at 600 fails in slot 0 for want of 1078 bytes, the end of the colours, but in slot 1 for
    // want of 1081, the end of the first row.
    std::vector<uint8_t> bmp = MakeBmp(BmpOf(3, 2, Pattern(3, 2)));
    // The exit code is the number in the report, and the address tells which read or step failed.
    // With a stored size of 0 the padding comes to (0 - 1078 - 6) / 2 = -542. It is taken as a
    // large count and read in pieces of up to 320 bytes, so the first piece would end at 1078 + 3
    // + 320 = 1401.
    RunStops({
        {"empty file", "kanal.scx", {}, 100, Report(100, place::ImageSignature), Short("kanal.scx", 0, 2)},
        {"one byte", "kanal.scx", Bytes("R"), 100, Report(100, place::ImageSignature), Short("kanal.scx", 1, 2)},
        {"SCX ends in its width", "kanal.scx", Cut(scx, 5), 100, Report(100, place::ScxWidth),
         Short("kanal.scx", 5, 6)},
        {"SCX ends in its height", "kanal.scx", Cut(scx, 7), 100, Report(100, place::ScxHeight),
         Short("kanal.scx", 7, 8)},
        {"SCX ends in its palette", "kanal.scx", Cut(scx, 500), 100, Report(100, place::ScxPixels),
         Short("kanal.scx", 500, 878)},
        {"SCX lacks its last pixel", "kanal.scx", Cut(scx, scx.size() - 1), 100, Report(100, place::ScxPixels),
         Short("kanal.scx", 877, 878)},
        {"BMP ends before bits per pixel", "kanal.scx", Cut(bmp, 29), 100, Report(100, place::BmpBits),
         Short("kanal.scx", 29, 30)},
        // Slot 0 reads its colour table; slot 1 skips it and fails at the rows.
        {"BMP in slot 0 ends in its colours", "zeiger.scx", Cut(bmp, 600), 100, Report(100, place::BmpColours),
         Short("zeiger.scx", 600, 1078)},
        {"BMP in slot 1 ends in its colours", "kanal.scx", Cut(bmp, 600), 100, Report(100, place::BmpRow),
         Short("kanal.scx", 600, 1081)},
        {"BMP ends in a row", "kanal.scx", Cut(bmp, 1078 + 4 + 2), 100, Report(100, place::BmpRow),
         Short("kanal.scx", 1084, 1085)},
        {"BMP ends in the last padding", "kanal.scx", Cut(bmp, bmp.size() - 1), 100, Report(100, place::BmpRowPadding),
         Short("kanal.scx", 1085, 1086)},
        // Stored size 0: the padding comes out negative, a huge count of bytes.
        {"BMP with a negative padding", "kanal.scx", MakeBmp(BmpOf(3, 2, Pattern(3, 2), -1, 0)), 100,
         Report(100, place::BmpRowPadding), Short("kanal.scx", 1086, 1401)},
        {"BMP of height 0", "kanal.scx", MakeBmp(BmpOf(3, 0, {})), 200, Report(200, place::BmpPadding), ""},
        // 1000 x 700 bytes do not fit into the heap; no pixel has to be there.
        {"SCX beyond the heap", "kanal.scx", MakeScx(1000, 700, {}), 203, Report(203, place::ScxPixelsAlloc), ""},
    });
}
// The game's report stays as it is on standard output; the program names the
// file at fault, its folder and the reason in one line on standard error.
TEST(LoadStops, FilesThatCannotBeOpened) {
    {
        TempDir data;
        WriteTestData(data.path);
        fs::remove(data / "kanal.scx");
        RunResult r = RunHeadless({"--data", data.path, "--frames", "1"});
        EXPECT_EQ(r.exitCode, 2);
        // The literal text pins down the report's form and the address. The next line ties Report
        // to it, so the other cases can rely on that helper.
        EXPECT_EQ(r.out, "Runtime error 002 at 3000:0010.\r\n");
        EXPECT_EQ(r.out, Report(2, place::ImageOpen));
        EXPECT_EQ(r.err, "splash-headless: kanal.scx: no such file in " + fs::canonical(data.path).string() + "\n");
    }
    {
        TempDir data;
        WriteTestData(data.path);
        fs::remove(data / "zeiger.scx");
        // A folder under the file's name exists but cannot be read as a file. It stops with code
        // 5, where a missing file gives 2.
        fs::create_directory(data / "zeiger.scx");
        RunResult r = RunHeadless({"--data", data.path, "--frames", "1"});
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_EQ(r.out, Report(5, place::ImageOpen));
        EXPECT_EQ(r.err,
                  "splash-headless: zeiger.scx in " + fs::canonical(data.path).string() + " is a folder, not a file\n");
    }
}

// The window's program says the same under its own name; the files are read
// before any window opens, so no display is needed.
TEST(LoadStops, TheWindowProgramNamesTheFileToo) {
    // The window program is looked for beside the headless one. It is left out of builds without
    // SDL2, hence the skip.
    const fs::path splash = fs::path(SPLASH_HEADLESS).parent_path() / "splash";
    if (!fs::exists(splash)) GTEST_SKIP() << splash << " was not built (no SDL2)";
    TempDir data;
    WriteTestData(data.path);
    fs::remove(data / "kanal.scx");
    // No --data option is passed here; the data folder goes to RunProgram instead.
    RunResult r = RunProgram({splash.string()}, data.path);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, Report(2, place::ImageOpen));
    EXPECT_EQ(r.err, "splash: kanal.scx: no such file in " + fs::canonical(data.path).string() + "\n");
}

// The files are mended one at a time in loading order, and each mended file moves the stop on to
// the next one.
TEST(LoadStops, TheStartUpLoadsZeigerThenKanalThenThePalette) {
    // With every file bad, the first one read is the one reported.
    TempDir data;
    WriteFile(data / "zeiger.scx", "??");
    WriteFile(data / "kanal.scx", "");
    WriteFile(data / "gfx2.pal", "");
    RunResult r = RunHeadless({"--data", data.path, "--frames", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ERROR: zeiger.scx is not a .bmp or .scx File\nsplash-headless: zeiger.scx in " +
                         fs::canonical(data.path).string() + ": neither a BMP nor an SCX picture\n");
    WriteFile(data / "zeiger.scx", MakeScx(1, 1, {4}));
    r = RunHeadless({"--data", data.path, "--frames", "1"});
    EXPECT_EQ(r.exitCode, 100);
    // An empty picture file gives the same report under either name. zeiger.scx is good by now, so
    // the stop must come from kanal.scx.
    EXPECT_EQ(r.out, Report(100, place::ImageSignature));
    WriteFile(data / "kanal.scx", MakeScx(1, 1, {4}));
    r = RunHeadless({"--data", data.path, "--frames", "1"});
    EXPECT_EQ(r.exitCode, 100);
    // Both pictures load now, so the empty palette file is what stops the program. The code is 100
    // again, and only the address tells this stop from the one before.
    EXPECT_EQ(r.out, Report(100, place::PaletteRead));
}

}  // namespace
