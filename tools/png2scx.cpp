// png2scx - turns a PNG into a picture for the game, in the colours of its palette.
//
//   png2scx [--palette gfx2.pal] [--bmp OUT.bmp] IN.png OUT.scx
//
// Every pixel becomes the index of the nearest colour of the palette file
// (default: gfx2.pal in the current directory). Transparent pixels (alpha
// below 128) become 0, the empty colour; an opaque pixel is matched against
// entries 1 to 255 only, so it never turns into empty. Writes an uncompressed
// SCX picture (any size) and, with --bmp, also an 8-bit BMP of the layout the
// game reads: a 256-entry colour table from the palette, rows from offset 1078,
// at most 320 x 200.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/convert.h"
#include "tools/palettemap.h"

static const char Usage[] = "usage: png2scx [--palette FILE] [--bmp OUT.bmp] IN.png OUT.scx";

[[noreturn]] static void Fail(const std::string& message) {
    std::fprintf(stderr, "png2scx: %s\n", message.c_str());
    std::exit(1);
}

static std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) Fail("cannot write " + path);
}

static void PutWord(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

static void PutLong(std::vector<uint8_t>& b, uint32_t v) {
    PutWord(b, v & 0xFFFF);
    PutWord(b, v >> 16);
}

// The VGA's 6-bit component as an 8-bit one (63 becomes 255).
static int Wide(uint8_t c) { return DacTo8Bit(c); }

static std::vector<uint8_t> BmpFile(uint32_t w, uint32_t h, const std::vector<uint8_t>& pixels,
                                    const std::vector<uint8_t>& palette) {
    const uint32_t stride = (w + 3) / 4 * 4;
    const uint32_t size = 1078 + stride * h;
    std::vector<uint8_t> file = {'B', 'M'};
    PutLong(file, size);
    PutLong(file, 0);
    PutLong(file, 1078);  // where the rows start
    PutLong(file, 40);    // information header
    PutLong(file, w);
    PutLong(file, h);  // positive: the bottom row comes first
    PutWord(file, 1);
    PutWord(file, 8);
    PutLong(file, 0);  // not compressed
    PutLong(file, stride * h);
    PutLong(file, 2835);  // 72 dots per inch
    PutLong(file, 2835);
    PutLong(file, 256);
    PutLong(file, 0);
    for (int e = 0; e < 256; e++) {
        file.push_back(uint8_t(Wide(palette[e * 3 + 2])));
        file.push_back(uint8_t(Wide(palette[e * 3 + 1])));
        file.push_back(uint8_t(Wide(palette[e * 3])));
        file.push_back(0);
    }
    for (uint32_t r = h; r-- > 0;) {
        file.insert(file.end(), pixels.begin() + long(r * w), pixels.begin() + long(r * w + w));
        file.insert(file.end(), stride - w, 0);
    }
    return file;
}

int main(int argc, char** argv) {
    std::string palettePath = "gfx2.pal", bmpPath;
    std::vector<std::string> names;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--palette" || arg == "--bmp") {
            if (i + 1 >= argc) Fail(std::string(Usage));
            (arg == "--palette" ? palettePath : bmpPath) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", Usage);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            Fail("unknown option '" + arg + "' (" + Usage + ")");
        } else {
            names.push_back(arg);
        }
    }
    if (names.size() != 2) Fail(std::string(Usage));

    std::vector<uint8_t> palette = ReadBytes(palettePath);
    if (palette.size() < 768) Fail(palettePath + " holds fewer than 768 bytes");
    palette.resize(768);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, names[0].c_str()))
        Fail("cannot read " + names[0] + ": " + image.message);
    image.format = PNG_FORMAT_RGBA;
    const uint32_t w = image.width, h = image.height;
    if (w > 65535 || h > 65535) {
        png_image_free(&image);
        Fail(names[0] + " is larger than 65535 x 65535");
    }
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        Fail("cannot read " + names[0] + ": " + image.message);

    const std::vector<uint8_t> pixels = MapOntoPalette(rgba.data(), size_t(w) * h, palette);
    if (!bmpPath.empty() && (w > 320 || h > 200))
        Fail("a BMP of " + std::to_string(w) + " x " + std::to_string(h) +
             " would not load: the game takes BMP pictures up to 320 x 200 (an SCX picture may be larger)");
    WriteBytes(names[1], ScxFile(w, h, pixels, palette));
    if (!bmpPath.empty()) WriteBytes(bmpPath, BmpFile(w, h, pixels, palette));
    return 0;
}
