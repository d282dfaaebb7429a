// palettemap.h - a picture in true colour turned into one in the game's
// colours, as png2scx and the page do it.
//
//   MapSummary summary;
//   std::vector<uint8_t> pixels = MapOntoPalette(rgba, w * h, palette, nullptr, summary);
//   std::vector<uint8_t> scx = ScxFile(w, h, pixels, palette);
//
// Each pixel becomes the index of the nearest colour of the palette. A
// transparent pixel (alpha below 128) becomes 0, the empty colour; an opaque
// one is matched against entries 1 to 255 only, so it never turns into empty.
// No library is needed here, so the page's WebAssembly build shares it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// palette: 768 bytes of 6-bit components. The first of equally near entries
// wins; *distance (when given) gets the squared distance of the match.
uint8_t NearestColour(const std::vector<uint8_t>& palette, int r, int g, int b, long* distance = nullptr);

// What a mapping came to, for the tool's summary and warning.
struct MapSummary {
    size_t water, foam, emptied;  // pixels that became 164, 165, 0
    size_t opaqueZero;            // opaque pixels of exactly colour 0's RGB
    uint8_t zeroBecame;           // the entry those became
    long farthest;                // largest squared distance of a match
};

// rgba: count pixels of red, green, blue and alpha. emptyRgb, when given, is
// an opaque colour that becomes 0 as well.
std::vector<uint8_t> MapOntoPalette(const uint8_t* rgba, size_t count, const std::vector<uint8_t>& palette,
                                    const int* emptyRgb, MapSummary& summary);

// An uncompressed 256-colour SCX picture: "RIX3", width, height, palette type
// AFh, storage type 0, the picture's own 768-byte palette (zeros when palette
// is empty), then the pixels, top row first.
std::vector<uint8_t> ScxFile(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels,
                             const std::vector<uint8_t>& palette);
