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

#include "files/cmdline.h"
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

int main(int argc, char** argv) {
    std::string output;
    bool noGrid = false;
    CLI::App app;
    CommandLineStart(app, "fontsheet", "The whole 8x8 font as one PNG picture, 16 x 16 glyphs.");
    AddScaleOption(app, Scale, 4, "the font");
    app.add_flag("--no-grid", noGrid, "cells edge to edge, no grid between them");
    app.add_option("OUTPUT.png", output, "the picture written (- for standard output)")->type_name("");
    CommandLineParse(app, argc, argv);
    if (output.empty()) UsageError("want the name of the picture to write");
    Grid = !noGrid;
    CheckOutputFile(output);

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

    std::string error;
    if (!WriteRgbPng(output, SheetWidth, SheetHeight, Pixels.data(), error)) OutputFailed(error);
    return 0;
}
