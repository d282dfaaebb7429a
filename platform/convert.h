// convert.h - the indexed frame turned into the host's 32-bit pixels, as the
// window shows it. Shared by the window backend and the benchmarks, so that
// what is timed is what the window runs.
//
//   ConvertRow(VideoMemory + y * 320, out, 320, lut);        // one to one
//   ScaleRow(VideoMemory + y * 320, out, 0, w, first, second, weight, lut);
#pragma once

#include <cstdint>

// A 6-bit DAC component at the full 8-bit range: 63 becomes 255.
inline uint8_t DacTo8Bit(uint8_t c) {
    c &= 63;
    return uint8_t((c << 2) | (c >> 4));
}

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
