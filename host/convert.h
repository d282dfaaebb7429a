// convert.h - the indexed frame turned into the host's pixels: 32-bit ones
// as the window and the page show it, 8-bit red, green, blue for pictures.
// Shared by the backends, the captures, the programs' pictures and the
// benchmarks, so that what is timed is what the window runs.
//
//   ColourTablePixels(lut, 16, 8, 0);                          // 0xAARRGGBB
//   ConvertRow(VideoMemory + y * 320, out, 320, lut);        // one to one
//   ScaleRow(VideoMemory + y * 320, out, 0, w, first, second, weight, lut);
//
// and the picture laid out in a window of any size, 4:3, centred with black
// borders:
//   LayOutPicture(p, 1200, 720);                   // picture 960x720 at x 120
//   FindChangedRows(VideoMemory, shown, false, c); // what differs from the screen
//   DrawPicture(p, VideoMemory, c, lut, pixels, pitch, clear, black, runs);
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

// The VGA's colour table now, as 256 entries of 8-bit red, green, blue.
void ColourTableRgb(uint8_t rgb[768]);
// ... as 32-bit pixels: each channel one byte at the given shift, and an
// opaque alpha in the top byte.
void ColourTablePixels(uint32_t lut[256], int redShift, int greenShift, int blueShift);

// count palette indices through colourTable (6-bit values, as the VGA's or a
// palette file's) into 3 x count bytes of 8-bit red, green, blue.
void IndexedToRgb(const uint8_t* indices, size_t count, const uint8_t colourTable[768], uint8_t* rgb);

// The 320x200 frame enlarged to width x height with the nearest pixel, as
// the window's whole-factor scaling picks them (width = 320 * k gives each
// pixel k columns exactly; likewise the rows).
void ScaleFrame(const uint8_t* frame, int width, int height, std::vector<uint8_t>& out);
// ... and through the VGA's colour table now: width x height x 3 bytes.
std::vector<uint8_t> FrameRgb(const uint8_t* frame, int width, int height);

// out[x] = lut[src[x]] for x in 0 .. count-1.
void ConvertRow(const uint8_t* src, uint32_t* out, int count, const uint32_t lut[256]);

// a and b mixed bytewise, b with weight w of 256.
inline uint32_t BlendPixels(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t v = 256 - w;
    const uint32_t lo = (((a & 0x00FF00FF) * v + (b & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
    const uint32_t hi = ((((a >> 8) & 0x00FF00FF) * v + ((b >> 8) & 0x00FF00FF) * w)) & 0xFF00FF00;
    return lo | hi;
}

// One source row scaled across: window column o (from <= o < to) shows
// lut[src[first[o]]], blended with lut[src[second[o]]] by weight[o] when that
// is not 0.
void ScaleRow(const uint8_t* src, uint32_t* out, int from, int to, const uint16_t* first, const uint16_t* second,
              const uint16_t* weight, const uint32_t lut[256]);

// ---------------------------------------------------------------- layout

struct PictureRect {
    int x, y, w, h;
    bool operator==(const PictureRect&) const = default;
};

// Where the 320x200 picture goes in a window of width x height: at the
// monitor's 4:3, as large as fits, centred.
PictureRect FitPicture(int width, int height);

// The picture at whole factors across and down, so that every pixel of the
// game is as wide and as tall as the next: the largest that fits and keeps
// 4:3 to within a 24th (320x200 at 4 by 5 is 1280x1000, at 5 by 6 1600x1200),
// centred; FitPicture where none fits. The page (web/page.js) has the same rule.
PictureRect WholePicture(int width, int height);

// The largest 4:3 window up to 960x720 that leaves a tenth of the usable
// screen free: a whole multiple of 320x240 where one fits.
void DefaultWindowSize(int usableW, int usableH, int& w, int& h);

// One axis of the scaling: for each pixel of the window, the source pixel(s)
// it shows and the weight (0 to 255) of the second one. The source is
// enlarged by the largest whole factor with nearest neighbour sampling, and
// what remains is a linear stretch of less than two, so that pixels stay
// sharp and rows of equal height; inside one enlarged pixel nothing blends.
struct ScaleAxis {
    std::vector<uint16_t> first;
    std::vector<uint16_t> second;
    std::vector<uint16_t> weight;
};
void BuildScaleAxis(ScaleAxis& axis, int length, int source);

// The picture in a window: layout, and each source row scaled across
// (ScreenHeight x picture.w pixels).
struct WindowPicture {
    int width, height;
    PictureRect picture;
    ScaleAxis across, down;
    std::vector<uint32_t> rows;
};
// fill: FitPicture, not WholePicture.
void LayOutPicture(WindowPicture& p, int width, int height, bool fill);

// The rows of a frame that differ from the one on screen, and the columns
// [x0, x1) that hold every difference (x0 >= x1: nothing changed).
struct ChangedRows {
    bool row[ScreenHeight];
    int x0, x1;
};
// all: every row counts as changed.
void FindChangedRows(const uint8_t* frame, const uint8_t* shown, bool all, ChangedRows& changed);

// Draws the changed part of frame into the window's 32-bit pixels (pitch
// bytes per row, p.width x p.height of them), first filling the whole window
// with black when clear. runs: the rectangles of the window that were drawn.
void DrawPicture(WindowPicture& p, const uint8_t* frame, const ChangedRows& changed, const uint32_t lut[256],
                 uint8_t* pixels, int pitch, bool clear, uint32_t black, std::vector<PictureRect>& runs);
