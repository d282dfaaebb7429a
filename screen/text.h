// text.h - text in the 8x8 bitmap font, only the set pixels drawn.
//
//   DrawText(1, 1, 23, "Kraft = 20.0");   // character k at x + 8 (k - 1)
#pragma once

#include <cstdint>
#include <string_view>

// The font's 2,048 bytes, fetched from the platform by the first DrawChar.
extern const uint8_t* FontGlyphs;

// Draws the glyph of ch with its top-left pixel at (x, y), clipped to the frame.
void DrawChar(uint8_t ch, int16_t x, int16_t y, uint8_t colour);
// Draws the characters of text (cut at 255) side by side, 8 pixels apart.
void DrawText(int16_t x, int16_t y, uint8_t colour, std::string_view text);
