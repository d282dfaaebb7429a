// pngfile.h - a picture written as a PNG, for the tools and the window's screenshots.
//
//   std::string error;
//   if (!WriteRgbPng("shot.png", w, h, rgb.data(), error)) ...;   // rgb: w * h * 3 bytes
//   if (!WriteIndexedPng("shot.png", w, h, indices, rgb256, error)) ...;
#pragma once

#include <png.h>

#include <cstdint>
#include <string>

// rgb holds width x height pixels of red, green and blue, rows top first.
inline bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb, 0, nullptr)) return true;
    error = image.message;
    return false;
}

// indices holds width x height palette indices, rows top first; colours the
// 256 entries' red, green and blue.
inline bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* indices,
                            const uint8_t* colours, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    if (png_image_write_to_file(&image, path.c_str(), 0, indices, 0, colours)) return true;
    error = image.message;
    return false;
}
