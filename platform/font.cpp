// font.cpp - the 8x8 character font that the video BIOS hands out
// (int 10h, AX = 1130h, BH = 03h).
//
// The glyphs are drawn in platform/font8x8.txt; the build turns that drawing
// into font8x8.inc (tools/mkfont), one byte per glyph row, bit 7 leftmost.
#include "platform/platform.h"

static const uint8_t FontTable[256 * 8] = {
#include "font8x8.inc"
};

const uint8_t* GetFont8x8() { return FontTable; }
