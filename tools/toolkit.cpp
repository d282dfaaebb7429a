// toolkit.cpp - the tools' shared pieces.
#include "tools/toolkit.h"

#if SPLASH_PICTURES
#include <png.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool ParseNumber(const std::string& text, unsigned long long max, unsigned long long& value) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && value <= max;
}

std::string ErrnoText(int error) {
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] < 'A' || text[1] > 'Z'))
        text[0] = char(text[0] + 32);  // "No space ..." but not "EOF ..."
    return text;
}

static std::string WriteError(const std::string& path, int error) {
    return "cannot write " + path + ": " + (error != 0 ? ErrnoText(error) : std::string("write error"));
}

FILE* CreateOutput(const std::string& path, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) error = WriteError(path, errno);
    return file;
}

bool FinishOutput(FILE* file, const std::string& path, std::string& error) {
    errno = 0;
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    int why = errno;
    if (file != stdout && std::fclose(file) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (!ok) error = WriteError(path, why);
    return ok;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    FILE* file = CreateOutput(path, error);
    if (file == nullptr) return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        error = WriteError(path, errno);
        std::fclose(file);
        return false;
    }
    return FinishOutput(file, path, error);
}

#if SPLASH_PICTURES
bool WriteRgbPng(FILE* file, const std::string& path, int width, int height, const uint8_t* rgb, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    errno = 0;
    if (png_image_write_to_stdio(&image, file, 0, rgb, 0, nullptr)) return true;
    error = errno != 0 ? WriteError(path, errno) : "cannot write " + path + ": " + image.message;
    return false;
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb, std::string& error) {
    // Not png_image_write_to_file: on a failed write it removes the path,
    // which for a device such as /dev/full is not a file of ours.
    FILE* file = CreateOutput(path, error);
    if (file == nullptr) return false;
    if (!WriteRgbPng(file, path, width, height, rgb, error)) {
        std::fclose(file);
        return false;
    }
    return FinishOutput(file, path, error);
}
#endif
