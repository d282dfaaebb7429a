// text.cpp - bitmap text.
#include "screen/text.h"

#include <cstring>

#include "platform/platform.h"
#include "screen/display.h"
#include "screen/draw.h"

const uint8_t* FontGlyphs = nullptr;

// For each glyph row byte, the eight pixels it sets as bytes of 0xFF, the
// leftmost (bit 7) first.
struct RowMasks {
    uint8_t masks[256][8];
};
static constexpr RowMasks MakeRowMasks() {
    RowMasks m{};
    for (int b = 0; b < 256; b++)
        for (int j = 0; j < 8; j++) m.masks[b][j] = b & (0x80 >> j) ? 0xFF : 0;
    return m;
}
static constexpr RowMasks GlyphRows = MakeRowMasks();

void DrawChar(uint8_t ch, int16_t x, int16_t y, uint8_t colour) {
    if (FontGlyphs == nullptr) FontGlyphs = GetFont8x8();
    const uint8_t* glyph = FontGlyphs + ch * 8;
    if (x >= 0 && x <= ScreenWidth - 8 && y >= 0 && y <= ScreenHeight - 8) {
        // Wholly inside the frame: each glyph row is merged into its eight
        // pixels at once, which PutPixel's test per pixel would not allow.
        uint64_t ink;
        std::memset(&ink, colour, 8);
        uint8_t* row = BackBuffer + y * ScreenWidth + x;
        for (int i = 0; i < 8; i++, row += ScreenWidth) {
            uint64_t pixels, mask;
            std::memcpy(&pixels, row, 8);
            std::memcpy(&mask, GlyphRows.masks[glyph[i]], 8);
            pixels = (pixels & ~mask) | (ink & mask);
            std::memcpy(row, &pixels, 8);
        }
        return;
    }
    for (int i = 0; i < 8; i++) {
        uint8_t bits = glyph[i];
        for (int j = 0; j < 8; j++) {
            if (bits & 0x80) PutPixel(int16_t(x + j), int16_t(y + i), colour);
            bits = uint8_t(bits << 1);
        }
    }
}

void DrawText(int16_t x, int16_t y, uint8_t colour, std::string_view text) {
    if (text.size() > 255) text = text.substr(0, 255);
    for (char c : text) {
        DrawChar(uint8_t(c), x, y, colour);
        x = int16_t(x + 8);
    }
}
