// pngread.h - a PNG read as red, green, blue and alpha, within limits that are
// checked by the header before anything is allocated or decoded.
//
//   PngLimits limits = {65535, 65535, 591360};
//   std::vector<uint8_t> rgba; uint32_t w, h; std::string error;
//   if (!ReadPngFile("in.png", limits, rgba, w, h, error)) Fail(error);
//
// Every colour type at 1 to 16 bits becomes 8-bit RGBA: 16-bit samples are
// scaled to 8 bits as they are (no gamma step), so a 16-bit picture gives
// what its 8-bit twin gives; gray is spread to red, green and blue; a
// palette, tRNS and a missing alpha channel are expanded (opaque 255).
// Ancillary chunks are not kept; each may hold at most PngChunkMax bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PngLimits {
    uint32_t width, height;  // the largest of each
    uint64_t pixels;         // the most pixels of the whole picture
};

// What libpng may allocate for one chunk (text, profiles, ...), and how many
// ancillary chunks it looks at.
constexpr size_t PngChunkMax = 1024 * 1024;
constexpr uint32_t PngChunkCountMax = 1000;

// False with a message naming path ("cannot read X: ...", "X is not a PNG
// file", "X is W x H: ...").
bool ReadPngFile(const std::string& path, const PngLimits& limits, std::vector<uint8_t>& rgba, uint32_t& width,
                 uint32_t& height, std::string& error);
// The same from bytes in memory; name is for the messages.
bool ReadPngMemory(const uint8_t* data, size_t size, const std::string& name, const PngLimits& limits,
                   std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height, std::string& error);
