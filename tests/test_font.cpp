// The 8x8 font table: its layout, the glyphs the game and code page 437 rely
// on, and that the built table is exactly the drawing in platform/font8x8.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/platform.h"
#include "tests/support/run.h"

static const uint8_t* Glyph(int code) { return GetFont8x8() + code * 8; }

static int InkCount(int code) {
    int count = 0;
    for (int row = 0; row < 8; ++row) {
        for (int bits = Glyph(code)[row]; bits; bits &= bits - 1) ++count;
    }
    return count;
}

static bool SameGlyph(int a, int b) {
    for (int row = 0; row < 8; ++row) {
        if (Glyph(a)[row] != Glyph(b)[row]) return false;
    }
    return true;
}

// Column 0 is bit 7; the result has bit 7 for row 0 down to bit 0 for row 7.
static uint8_t Column(int code, int column) {
    uint8_t bits = 0;
    for (int row = 0; row < 8; ++row)
        bits = static_cast<uint8_t>((bits << 1) | ((Glyph(code)[row] >> (7 - column)) & 1));
    return bits;
}

// Runs of set bits in a row or column.
static int Strokes(uint8_t bits) {
    int runs = 0;
    for (int i = 7; i >= 0; --i) {
        if (((bits >> i) & 1) && (i == 7 || !((bits >> (i + 1)) & 1))) ++runs;
    }
    return runs;
}

TEST(Font, TableIsTheDrawingInTheSourceFile) {
    // Read the drawing here on its own: header "0xHH", then 8 rows of '#'/'.'.
    std::ifstream in(SourcePath("platform/font8x8.txt"));
    ASSERT_TRUE(in) << "cannot open platform/font8x8.txt";
    uint8_t drawn[256 * 8] = {};
    int glyphs = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("0x", 0) != 0) continue;
        int code = std::stoi(line.substr(2, 2), nullptr, 16);
        ASSERT_EQ(code, glyphs) << "header " << line;
        for (int row = 0; row < 8; ++row) {
            ASSERT_TRUE(std::getline(in, line));
            ASSERT_EQ(line.size(), 8u) << "glyph " << code << " row " << row;
            for (int column = 0; column < 8; ++column) {
                if (line[column] == '#') drawn[code * 8 + row] |= static_cast<uint8_t>(0x80 >> column);
            }
        }
        ++glyphs;
    }
    ASSERT_EQ(glyphs, 256);
    for (int i = 0; i < 256 * 8; ++i) {
        ASSERT_EQ(GetFont8x8()[i], drawn[i]) << "glyph " << i / 8 << " row " << i % 8;
    }
}

TEST(Font, BlanksAreEmptyAndEveryOtherCodeHasItsOwnPicture) {
    for (int code : {0x00, 0x20, 0xFF}) EXPECT_EQ(InkCount(code), 0) << "code " << code;
    for (int a = 0x01; a < 0xFF; ++a) {
        if (a == 0x20) continue;
        EXPECT_GT(InkCount(a), 0) << "code " << a << " is blank";
        for (int b = a + 1; b < 0xFF; ++b) EXPECT_FALSE(SameGlyph(a, b)) << "codes " << a << " and " << b;
    }
}

TEST(Font, BlocksFillExactlyTheirPart) {
    // Top row first, bit 7 leftmost: the half blocks pin down both.
    struct BlockCase {
        int code;
        uint8_t rows[8];
    };
    static const BlockCase Cases[] = {
        {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // full block
        {0xDC, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},  // lower half
        {0xDD, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},  // left half
        {0xDE, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},  // right half
        {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},  // upper half
    };
    for (const BlockCase& c : Cases) {
        for (int row = 0; row < 8; ++row) EXPECT_EQ(Glyph(c.code)[row], c.rows[row]) << "code " << c.code;
    }
}

TEST(Font, ShadesGrowDarkerInOrder) {
    EXPECT_GT(InkCount(0xB0), 0);
    EXPECT_LT(InkCount(0xB0), InkCount(0xB1));
    EXPECT_LT(InkCount(0xB1), InkCount(0xB2));
    EXPECT_LT(InkCount(0xB2), 64);
}

// The box-drawing glyphs: which edges each line reaches, 0 none, 1 single, 2 double.
struct BoxCase {
    int code;
    int up, down, left, right;
};
static const BoxCase BoxCases[] = {
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0}, {0xB7, 0, 2, 1, 0},
    {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0},
    {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1},
    {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
    {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2}, {0xCB, 0, 2, 2, 2},
    {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2}, {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1},
    {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1}, {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2},
    {0xD6, 0, 2, 0, 1}, {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
};

TEST(Font, BoxLinesMeetTheirNeighboursAtTheCellEdges) {
    // A line leaving one cell must enter the next at the same pixels, so every
    // edge a line crosses carries the same pattern as the straight pieces
    // │ ║ ─ ═ have there; an edge without a line stays clear.
    const uint8_t vertical[3] = {0, Glyph(0xB3)[0], Glyph(0xBA)[0]};
    const uint8_t horizontal[3] = {0, Column(0xC4, 0), Column(0xCD, 0)};
    ASSERT_NE(vertical[1], 0);
    ASSERT_NE(horizontal[1], 0);
    ASSERT_NE(vertical[1], vertical[2]);
    ASSERT_NE(horizontal[1], horizontal[2]);
    // A single line is one stroke, a double line two strokes side by side.
    EXPECT_EQ(Strokes(vertical[1]), 1);
    EXPECT_EQ(Strokes(horizontal[1]), 1);
    EXPECT_EQ(Strokes(vertical[2]), 2);
    EXPECT_EQ(Strokes(horizontal[2]), 2);
    for (const BoxCase& c : BoxCases) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c.code);
        EXPECT_EQ(Glyph(c.code)[0], vertical[c.up]) << "top edge";
        EXPECT_EQ(Glyph(c.code)[7], vertical[c.down]) << "bottom edge";
        EXPECT_EQ(Column(c.code, 0), horizontal[c.left]) << "left edge";
        EXPECT_EQ(Column(c.code, 7), horizontal[c.right]) << "right edge";
    }
}

TEST(Font, AlphaIsItsOwnLetter) {
    EXPECT_GT(InkCount(0xE0), 0);
    EXPECT_FALSE(SameGlyph(0xE0, 'a'));
    EXPECT_FALSE(SameGlyph(0xE0, 0xE1));  // beta
}

TEST(Font, DigitsAndLettersAreDistinct) {
    std::string characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (size_t i = 0; i < characters.size(); ++i) {
        for (size_t j = i + 1; j < characters.size(); ++j) {
            EXPECT_FALSE(SameGlyph(characters[i], characters[j])) << characters[i] << " and " << characters[j];
        }
    }
}

TEST(Font, StatusLineCharactersStandApartOnOneBaseline) {
    // Drawn 8 pixels apart, these must keep the right column clear so that
    // neighbours do not touch; all but the descenders stand on row 6.
    std::string characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefhiklmnorstuvwxz=.";
    characters += static_cast<char>(0xE0);
    for (char ch : characters) {
        uint8_t code = static_cast<uint8_t>(ch);
        EXPECT_EQ(Column(code, 7), 0) << "code " << int(code) << " touches its right neighbour";
        EXPECT_EQ(Glyph(code)[7], 0) << "code " << int(code) << " reaches below the baseline";
    }
    for (char ch : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefhiklmnorstuvwxz.")) {
        EXPECT_NE(Glyph(static_cast<uint8_t>(ch))[6], 0) << ch << " does not stand on the baseline";
    }
    for (char ch : std::string("gjpqy,")) EXPECT_NE(Glyph(static_cast<uint8_t>(ch))[7], 0) << ch << " has no descender";
}
