// pngread.cpp - bounded PNG reading with libpng (pngread.h).
#include "files/pngread.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "files/hostfile.h"
#include "files/quote.h"

namespace {

// Where the bytes come from; plain data only, since libpng's errors leave
// through longjmp, past any destructor.
struct PngSource {
    FILE* file;
    const uint8_t* data;
    size_t size, at;
    char message[200];  // libpng's error
    char warning[200];  // and its last warning, which may say why
    // The chunks as they pass: libpng skips the ones it does not keep without
    // a limit, so their count and size are checked here.
    uint64_t untilHeader;  // bytes of the current chunk (and its CRC) still to pass
    uint8_t header[8];     // the next chunk's length and type, as far as read
    uint32_t headerHave;
    uint32_t ancillary;  // ancillary chunks met so far
};

// Follows the chunk layout through the bytes just read; png_error() on an
// ancillary chunk past the count or above the size the header promises.
void WatchChunks(png_structp png, PngSource& s, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        if (s.untilHeader > 0) {
            const size_t skip = s.untilHeader < count ? size_t(s.untilHeader) : count;
            s.untilHeader -= skip;
            bytes += skip;
            count -= skip;
            continue;
        }
        s.header[s.headerHave++] = *bytes++;
        count--;
        if (s.headerHave < 8) continue;
        s.headerHave = 0;
        const uint32_t length =
            uint32_t(s.header[0]) << 24 | uint32_t(s.header[1]) << 16 | uint32_t(s.header[2]) << 8 | s.header[3];
        s.untilHeader = uint64_t(length) + 4;
        if ((s.header[4] & 0x20) == 0) continue;  // critical: IHDR, PLTE, IDAT, IEND
        char type[5] = {0};
        for (int k = 0; k < 4; k++) {
            const uint8_t c = s.header[4 + k];
            type[k] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? char(c) : '?';
        }
        if (++s.ancillary > PngChunkCountMax) {
            std::snprintf(s.message, sizeof s.message, "more than %u ancillary chunks", unsigned(PngChunkCountMax));
            png_longjmp(png, 1);
        }
        if (length > PngChunkMax) {
            std::snprintf(s.message, sizeof s.message, "a %s chunk of %lu bytes: more than %lu", type,
                          static_cast<unsigned long>(length), static_cast<unsigned long>(PngChunkMax));
            png_longjmp(png, 1);
        }
    }
}

void ReadBytes(png_structp png, png_bytep to, size_t count) {
    PngSource& s = *static_cast<PngSource*>(png_get_io_ptr(png));
    if (s.file) {
        if (std::fread(to, 1, count, s.file) != count)
            png_error(png, std::ferror(s.file) ? "a read failed" : "the file ends early");
    } else {
        if (count > s.size - s.at) png_error(png, "the file ends early");
        std::memcpy(to, s.data + s.at, count);
        s.at += count;
    }
    WatchChunks(png, s, to, count);
}

void OnError(png_structp png, png_const_charp message) {
    PngSource& s = *static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(s.message, sizeof s.message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp message) {
    PngSource& s = *static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(s.warning, sizeof s.warning, "%s", message);
}

// The header and the transforms; the size from the header. False on a libpng error.
bool ReadHeader(png_structp png, png_infop info, uint32_t& width, uint32_t& height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// The rows, into rows[0 .. height). False on a libpng error.
bool ReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

bool ReadPng(PngSource& source, const std::string& name, const PngLimits& limits, std::vector<uint8_t>& rgba,
             uint32_t& width, uint32_t& height, std::string& error) {
    uint8_t signature[8];
    size_t got = 0;
    if (source.file)
        got = std::fread(signature, 1, 8, source.file);
    else
        got = source.size < 8 ? source.size : 8;
    if (!source.file) std::memcpy(signature, source.data, got);
    source.at = got;
    if (source.file && std::ferror(source.file)) {
        error = "cannot read " + name + ": " + ErrnoText(errno);
        return false;
    }
    if (got < 8 || png_sig_cmp(signature, 0, 8) != 0) {
        error = name + " is not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "cannot read " + name + ": not enough memory";
        return false;
    }
    png_set_read_fn(png, &source, ReadBytes);
    png_set_sig_bytes(png, 8);
    // Limits that libpng checks itself, as it meets the header and each chunk.
    png_set_user_limits(png, limits.width, limits.height);
    png_set_chunk_malloc_max(png, PngChunkMax);
    png_set_chunk_cache_max(png, PngChunkCountMax);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    const png_byte text[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, text, 5);
    bool ok = ReadHeader(png, info, width, height);
    if (ok && (width > limits.width || height > limits.height || uint64_t(width) * height > limits.pixels)) {
        error = name + " is " + std::to_string(width) + " x " + std::to_string(height) + " pixels: more than " +
                std::to_string(limits.pixels) + " pixels (or a side above " + std::to_string(limits.width) + " x " +
                std::to_string(limits.height) + ")";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (ok && png_get_rowbytes(png, info) != size_t(width) * 4) {
        std::snprintf(source.message, sizeof source.message, "unexpected row layout");
        ok = false;
    }
    if (ok) {
        rgba.assign(size_t(width) * height * 4, 0);
        std::vector<png_bytep> rows(height);
        for (uint32_t y = 0; y < height; y++) rows[y] = rgba.data() + size_t(y) * width * 4;
        ok = ReadRows(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        error = "cannot read " + name + ": " + source.message;
        if (source.warning[0]) error += std::string(" (") + source.warning + ")";
        rgba.clear();
    }
    return ok;
}

}  // namespace

bool ReadPngFile(const std::string& path, const PngLimits& limits, std::vector<uint8_t>& rgba, uint32_t& width,
                 uint32_t& height, std::string& error) {
    // Opened without waiting for a FIFO's writer; one without any then ends at once.
    const int fd = HostOpenForReading(path.c_str());
    if (fd < 0) {
        error = "cannot read " + ShownName(path) + ": " + ErrnoText(errno);
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        error = "cannot read " + ShownName(path) + ": it is a folder";
        return false;
    }
    HostMakeBlocking(fd);
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        error = "cannot read " + ShownName(path) + ": " + ErrnoText(errno);
        close(fd);
        return false;
    }
    PngSource source{};
    source.file = file;
    const bool ok = ReadPng(source, ShownName(path), limits, rgba, width, height, error);
    std::fclose(file);
    return ok;
}

bool ReadPngMemory(const uint8_t* data, size_t size, const std::string& name, const PngLimits& limits,
                   std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height, std::string& error) {
    PngSource source{};
    source.data = data;
    source.size = size;
    return ReadPng(source, ShownName(name), limits, rgba, width, height, error);
}
