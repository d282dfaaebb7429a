// pngfile.cpp - checked PNG files (pngfile.h).
#include "files/pngfile.h"

#include <png.h>

#include <cerrno>

#include "files/outfile.h"
#include "files/quote.h"

// Writes to a stream the caller keeps and must still flush and close; path serves only the
// message. The zero before colourMap is the row stride, which lets libpng take the rows as packed
// without padding.
static bool WriteImage(png_image& image, FILE* file, const std::string& path, const void* pixels, const void* colourMap,
                       std::string& error) {
    errno = 0;
    if (png_image_write_to_stdio(&image, file, 0, pixels, 0, colourMap)) return true;
    // errno, cleared above, gives the system's reason when a write failed; if it is still 0 the
    // refusal came from libpng, which left its text in image.message.
    error = errno != 0 ? WriteFailure(path, errno) : "cannot write " + ShownName(path) + ": " + image.message;
    return false;
}

// Not png_image_write_to_file: on a failed write it removes the path, which
// may be a device; this one never touches the target until the picture is whole.
static bool WriteImage(png_image& image, const std::string& path, const void* pixels, const void* colourMap,
                       std::string& error) {
    OutputFile out;
    if (!OutputOpen(out, path, error)) return false;
    // The message is set before the discard, which removes the temporary and leaves the target as
    // it was.
    if (!WriteImage(image, out.file, path, pixels, colourMap, error)) {
        OutputDiscard(out);
        return false;
    }
    return OutputCommit(out, error);
}

static png_image RgbImage(int width, int height) {
    // libpng requires the structure zeroed, with its version set, before a write.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    return image;
}

static png_image IndexedImage(int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    // Pixels are one-byte indices here, and the format describes the colour map's entries: 256 of
    // 3 bytes, so colours must hold 768 bytes. Index 2 takes bytes 6 to 8.
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    return image;
}

// Success means that libpng finished the picture; the caller's OutputCommit or FinishOutput still
// checks the last bytes.
bool WriteRgbPng(FILE* file, const std::string& path, int width, int height, const uint8_t* rgb, std::string& error) {
    png_image image = RgbImage(width, height);
    return WriteImage(image, file, path, rgb, nullptr, error);
}

bool WriteIndexedPng(FILE* file, const std::string& path, int width, int height, const uint8_t* indices,
                     const uint8_t* colours, std::string& error) {
    png_image image = IndexedImage(width, height);
    return WriteImage(image, file, path, indices, colours, error);
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb, std::string& error) {
    png_image image = RgbImage(width, height);
    return WriteImage(image, path, rgb, nullptr, error);
}

bool WriteRgbaPng(const std::string& path, int width, int height, const uint8_t* rgba, std::string& error) {
    png_image image = RgbImage(width, height);
    // The format also sets the row length libpng derives: a picture 10 pixels wide is read at 40
    // bytes a row instead of 30.
    image.format = PNG_FORMAT_RGBA;
    return WriteImage(image, path, rgba, nullptr, error);
}

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* indices, const uint8_t* colours,
                     std::string& error) {
    png_image image = IndexedImage(width, height);
    return WriteImage(image, path, indices, colours, error);
}
