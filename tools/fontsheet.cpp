// fontsheet.cpp - draws the whole 8x8 font as one PNG picture: 16 x 16 glyphs,
// code = row * 16 + column, with the hex digits of the codes along the top and
// the left edge.
//
//   fontsheet font.png                 scale 4, cells apart on a grid
//   fontsheet --scale 6 --no-grid f.png  cells edge to edge (box lines must join)
//
// The glyphs come from GetFont8x8, the table the game itself draws with.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/pngfile.h"
#include "platform/platform.h"

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb Paper = {0, 0, 0};
constexpr Rgb Ink = {255, 255, 255};
constexpr Rgb GridLine = {70, 70, 110};
constexpr Rgb LabelInk = {255, 200, 60};

static int Scale = 4;
static bool Grid = true;
static int SheetWidth = 0;
static int SheetHeight = 0;
static std::vector<uint8_t> Pixels;  // RGB, top row first

static void Plot(int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= SheetWidth || y >= SheetHeight) return;
    uint8_t* p = &Pixels[(static_cast<size_t>(y) * SheetWidth + x) * 3];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

static void FillRect(int x, int y, int width, int height, Rgb colour) {
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) Plot(x + i, y + j, colour);
    }
}

// One glyph with its top-left corner at (x, y), each font pixel a square of size.
static void DrawGlyph(const uint8_t* font, uint8_t code, int x, int y, int size, Rgb colour) {
    for (int row = 0; row < 8; ++row) {
        uint8_t bits = font[code * 8 + row];
        for (int column = 0; column < 8; ++column) {
            if (bits & (0x80 >> column)) FillRect(x + column * size, y + row * size, size, size, colour);
        }
    }
}

static bool WritePng(const char* path) {
    std::string error;
    if (WriteRgbPng(path, SheetWidth, SheetHeight, Pixels.data(), error)) return true;
    std::fprintf(stderr, "fontsheet: %s\n", error.c_str());
    return false;
}

static void Usage() {
    std::fprintf(stderr, "usage: fontsheet [--scale K] [--no-grid] OUTPUT.png   (K from 1 to 16, default 4)\n");
    std::exit(2);
}

int main(int argc, char** argv) {
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 1 || value > 16) Usage();
            Scale = static_cast<int>(value);
        } else if (std::strcmp(argv[i], "--no-grid") == 0) {
            Grid = false;
        } else if (argv[i][0] == '-' || output) {
            Usage();
        } else {
            output = argv[i];
        }
    }
    if (!output) Usage();

    const uint8_t* font = GetFont8x8();
    int glyphSize = 8 * Scale;
    int gap = Grid ? (Scale + 1) / 2 : 0;  // grid line width between cells
    int pitch = glyphSize + gap;
    int margin = glyphSize + 2 * gap;  // room for the labels
    SheetWidth = margin + 16 * pitch + gap;
    SheetHeight = SheetWidth;
    Pixels.assign(static_cast<size_t>(SheetWidth) * SheetHeight * 3, 0);
    FillRect(0, 0, SheetWidth, SheetHeight, Paper);

    if (Grid) {
        for (int k = 0; k <= 16; ++k) {
            FillRect(margin + k * pitch, margin, gap, 16 * pitch + gap, GridLine);
            FillRect(margin, margin + k * pitch, 16 * pitch + gap, gap, GridLine);
        }
    }
    // Labels in the font itself, at half size when there is room for it.
    int labelSize = Scale >= 2 ? Scale / 2 : 1;
    int labelOffset = (glyphSize - 8 * labelSize) / 2;
    const char* digits = "0123456789ABCDEF";
    for (int k = 0; k < 16; ++k) {
        uint8_t digit = static_cast<uint8_t>(digits[k]);
        DrawGlyph(font, digit, margin + gap + k * pitch + labelOffset, labelOffset, labelSize, LabelInk);
        DrawGlyph(font, digit, labelOffset, margin + gap + k * pitch + labelOffset, labelSize, LabelInk);
    }
    for (int code = 0; code < 256; ++code) {
        int x = margin + gap + (code % 16) * pitch;
        int y = margin + gap + (code / 16) * pitch;
        DrawGlyph(font, static_cast<uint8_t>(code), x, y, Scale, Ink);
    }

    return WritePng(output) ? 0 : 1;
}
