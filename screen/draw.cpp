// draw.cpp - pixels and Bresenham lines.
#include "screen/draw.h"

#include <cstdlib>
#include <utility>

#include "screen/display.h"

static bool InFrame(int16_t x, int16_t y) { return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight; }

void PutPixel(int16_t x, int16_t y, uint8_t colour) {
    if (InFrame(x, y)) BackBuffer[y * ScreenWidth + x] = colour;
}

uint8_t GetPixel(int16_t x, int16_t y) {
    if (InFrame(x, y)) return BackBuffer[y * ScreenWidth + x];
    if (y < 0 && x >= 0 && x < ScreenWidth) return 0;
    return OffScreenColour;
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    // In int so that lines across the whole 16-bit plane cannot overflow.
    int ax = x1, ay = y1, bx = x2, by = y2;
    const int dx = std::abs(bx - ax), dy = std::abs(by - ay);
    if (dx < dy) {
        // Steep: one pixel per row, drawn downwards from the upper end.
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        const int step = bx > ax ? 1 : -1;
        const int major = by - ay, minor = std::abs(bx - ax);
        int e = 2 * minor - major;
        int x = ax;
        PutPixel(int16_t(ax), int16_t(ay), colour);
        for (int y = ay + 1; y <= by; y++) {
            if (e >= 0) {
                x += step;
                e += 2 * (minor - major);
            } else {
                e += 2 * minor;
            }
            PutPixel(int16_t(x), int16_t(y), colour);
        }
    } else {
        // Shallow, diagonal or a single point: one pixel per column, left to right.
        if (ax > bx) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        const int step = by > ay ? 1 : -1;
        const int major = bx - ax, minor = std::abs(by - ay);
        int e = 2 * minor - major;
        int y = ay;
        PutPixel(int16_t(ax), int16_t(ay), colour);
        for (int x = ax + 1; x <= bx; x++) {
            if (e >= 0) {
                y += step;
                e += 2 * (minor - major);
            } else {
                e += 2 * minor;
            }
            PutPixel(int16_t(x), int16_t(y), colour);
        }
    }
}
