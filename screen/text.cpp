// text.cpp - bitmap text.
#include "screen/text.h"

#include "platform/platform.h"
#include "screen/draw.h"

const uint8_t* FontGlyphs = nullptr;

void DrawChar(uint8_t ch, int16_t x, int16_t y, uint8_t colour) {
    if (FontGlyphs == nullptr) FontGlyphs = GetFont8x8();
    for (int i = 0; i < 8; i++) {
        uint8_t bits = FontGlyphs[ch * 8 + i];
        for (int j = 0; j < 8; j++) {
            if (bits & 0x80) PutPixel(int16_t(x + j), int16_t(y + i), colour);
            bits = uint8_t(bits << 1);
        }
    }
}

void DrawText(int16_t x, int16_t y, uint8_t colour, std::string text) {
    if (text.size() > 255) text.resize(255);
    for (char c : text) {
        DrawChar(uint8_t(c), x, y, colour);
        x = int16_t(x + 8);
    }
}
