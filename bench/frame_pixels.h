// frame_pixels.h - the indexed frame as the window shows it: each palette index
// through a 256-entry table of 32-bit pixels (0xAARRGGBB).
//
//   uint32_t lut[256];
//   BuildDisplayTable(Vga.colourTable, lut);        // when colourWrites moved
//   ConvertFrame(VideoMemory, pixels, lut);         // 64,000 pixels
//
// The rows go through the window backend's own ConvertRow, so that the
// benchmark times the very code the window runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/convert.h"
#include "platform/platform.h"

inline void BuildDisplayTable(const uint8_t colourTable[768], uint32_t lut[256]) {
    for (int i = 0; i < 256; i++) {
        const uint8_t* rgb = colourTable + 3 * i;
        lut[i] = 0xFF000000u | uint32_t(DacTo8Bit(rgb[0])) << 16 | uint32_t(DacTo8Bit(rgb[1])) << 8 | DacTo8Bit(rgb[2]);
    }
}

inline void ConvertFrame(const uint8_t* indexed, uint32_t* out, const uint32_t lut[256]) {
    for (int y = 0; y < ScreenHeight; y++)
        ConvertRow(indexed + y * ScreenWidth, out + y * ScreenWidth, ScreenWidth, lut);
}
