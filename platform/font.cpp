// font.cpp - the 8x8 character font that the video BIOS hands out
// (int 10h, AX = 1130h, BH = 03h).
//
// The glyphs are drawn in platform/font8x8.txt; tools/mkfont turns that
// drawing into font8x8.inc (the build's target font), one byte per glyph row,
// bit 7 leftmost. A test keeps the two in step.
#include "platform/platform.h"

static const uint8_t FontTable[256 * 8] = {
#include "platform/font8x8.inc"
};

const uint8_t* GetFont8x8() { return FontTable; }
