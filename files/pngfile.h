// pngfile.h - pictures written as PNG files, every byte checked, for the
// tools and the window's screenshots.
//
//   std::string error;
//   if (!WriteRgbPng("shot.png", w, h, rgb.data(), error)) Fail(error);   // rgb: w * h * 3 bytes
//   if (!WriteRgbaPng("icon.png", w, h, rgba.data(), error)) Fail(error); // w * h * 4 bytes
//   if (!WriteIndexedPng("shot.png", w, h, indices, rgb256, error)) Fail(error);
//
// A path is written as outfile.h writes: a temporary renamed over it when the
// picture is whole, so an old file survives a failed write; a device such as
// /dev/full is written in place and never removed.
// Every error is one phrase ready to print: "cannot write PATH: REASON".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// width x height pixels of red, green and blue, rows top first: into an open
// file (an OutputFile's, left open) or into path.
bool WriteRgbPng(FILE* file, const std::string& path, int width, int height, const uint8_t* rgb, std::string& error);
bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb, std::string& error);

// The same with a fourth byte a pixel, its opacity (0 transparent, 255 opaque).
bool WriteRgbaPng(const std::string& path, int width, int height, const uint8_t* rgba, std::string& error);

// width x height palette indices, rows top first; colours holds the 256
// entries' red, green and blue.
bool WriteIndexedPng(FILE* file, const std::string& path, int width, int height, const uint8_t* indices,
                     const uint8_t* colours, std::string& error);
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* indices, const uint8_t* colours,
                     std::string& error);
