// convert.cpp - palette lookups for the window.
#include "platform/convert.h"

// Turns rows of palette indices into 32-bit pixels through a lookup table, either one to one or
// scaled across.
void ConvertRow(const uint8_t* src, uint32_t* out, int count, const uint32_t lut[256]) {
    for (int x = 0; x < count; x++) out[x] = lut[src[x]];
}

void ScaleRow(const uint8_t* src, uint32_t* out, int from, int to, const uint16_t* first, const uint16_t* second,
              const uint16_t* weight, const uint32_t lut[256]) {
    for (int o = from; o < to; o++) {
        const uint32_t a = lut[src[first[o]]];
        // Colours are blended after the lookup, never the indices.
        out[o] = weight[o] ? BlendPixels(a, lut[src[second[o]]], weight[o]) : a;
    }
}
