// palettemap.h - a picture in true colour turned into one in the game's
// colours, as png2scx and the page do it.
//
//   std::vector<uint8_t> pixels = MapOntoPalette(rgba, w * h, palette);
//   std::vector<uint8_t> scx = ScxFile(w, h, pixels, palette);
//
// Each pixel becomes the index of the nearest colour of the palette. A
// transparent pixel (alpha below 128) becomes 0, the empty colour; an opaque
// one is matched against entries 1 to 255 only, so it never turns into empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// palette: 768 bytes of 6-bit components. The first of equally near entries wins.
uint8_t NearestColour(const std::vector<uint8_t>& palette, int r, int g, int b);
// rgba: count pixels of red, green, blue and alpha.
std::vector<uint8_t> MapOntoPalette(const uint8_t* rgba, size_t count, const std::vector<uint8_t>& palette);
// An uncompressed SCX picture of w x h pixels, with palette as its own colours.
std::vector<uint8_t> ScxFile(uint32_t w, uint32_t h, const std::vector<uint8_t>& pixels,
                             const std::vector<uint8_t>& palette);
