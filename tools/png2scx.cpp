// png2scx - turns a PNG into a picture for the game, in the colours of its palette.
//
//   png2scx [--palette gfx2.pal] [--bmp OUT.bmp] [--empty RRGGBB] IN.png OUT.scx
//
// Every pixel becomes the index of the nearest colour of the palette file
// (default: gfx2.pal in the current directory). Transparent pixels (alpha
// below 128) become 0, the empty colour; an opaque pixel is matched against
// entries 1 to 255 only, so it never turns into empty, unless it has exactly
// the colour given with --empty. Writes an uncompressed SCX picture (any shape
// the game can load: at most 591,360 pixels, which its heap holds beside the screen)
// and, with --bmp, also an 8-bit BMP of the layout the game reads: a 256-entry
// colour table from the palette, rows from offset 1078, at most 320 x 200.
// Ends with one line of what the pixels became.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "files/cmdline.h"
#include "files/hostfile.h"
#include "files/outfile.h"
#include "files/pngread.h"
#include "files/quote.h"
#include "files/version.h"
#include "imagefiles/palettemap.h"
#include "platform/platform.h"

// The first count bytes of the file, or fewer when it is shorter; false with
// the host's reason (errno, or 0 for a folder). A FIFO is opened without
// waiting for its writer: one without any gives no bytes.
static bool ReadStart(const std::string& path, size_t count, std::vector<uint8_t>& bytes, int& why) {
    const int fd = HostOpenForReading(path.c_str());
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        why = errno;
        if (fd >= 0) close(fd);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        why = 0;
        close(fd);
        return false;
    }
    HostMakeBlocking(fd);
    bytes.resize(count);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = read(fd, bytes.data() + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = errno;
            close(fd);
            return false;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    close(fd);
    bytes.resize(got);
    return true;
}

// The largest picture the game can load: its heap less the screen's back
// buffer, with the other picture counted as nothing, and sides of 16 bits.
constexpr PngLimits GameLimits = {65535, 65535, HeapSize - 320 * 200};

static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    if (!WriteBytes(path, bytes, error)) OutputFailed(error);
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

// "RRGGBB" or "#RRGGBB" as red, green and blue.
static bool ParseColour(std::string text, int rgb[3]) {
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.size() != 6) return false;
    for (int k = 0; k < 3; k++) {
        int value = 0;
        for (char c : text.substr(size_t(k) * 2, 2)) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        rgb[k] = value;
    }
    return true;
}

static std::string Hex(int r, int g, int b) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", r, g, b);
    return text;
}

static int Convert(int argc, char** argv) {
    std::string palettePath = "gfx2.pal", bmpPath, input, output;
    bool paletteGiven = false;
    int empty[3] = {-1, -1, -1};
    CLI::App app;
    CommandLineStart(app, "png2scx", "A PNG turned into a picture for the game, in the colours of its palette.");
    OptionManual(AddPath(app, "--palette", palettePath, "FILE", "the palette (default: gfx2.pal in the current folder)")
                     ->each([&](const std::string&) { paletteGiven = true; }),
                 "768 bytes: red, green and blue of the 256 colours, 0 to 63 each.");
    OptionManual(AddPath(app, "--bmp", bmpPath, "OUT.bmp",
                         "also an 8-bit BMP of the layout the game reads (at most 320 x 200; - for standard output)"),
                 "Uncompressed, with the palette as its full colour table.");
    app.add_option_function<std::string>(
           "--empty",
           [&](const std::string& text) {
               if (!ParseColour(text, empty))
                   throw CLI::ValidationError("bad --empty colour " + Quoted(text) + " (want six hex digits, RRGGBB)");
           },
           "opaque pixels of exactly this colour become 0, the empty colour")
        ->type_name("RRGGBB");
    OptionManual(app.get_option("--empty"),
                 "The colour is 8-bit red, green and blue in hexadecimal, such as `142455`; such pixels become empty "
                 "as transparent ones do.");
    app.add_option("IN.png", input, "the picture")->type_name("");
    app.add_option("OUT.scx", output, "the SCX picture written (- for standard output)")->type_name("");
    CommandLineParse(app, argc, argv);
    CheckStandardOutput({{"OUT.scx", &output}, {"--bmp", &bmpPath}});
    if (input.empty() || output.empty()) UsageError("want one PNG and one SCX file name");
    CheckOutputFile(output);
    if (!bmpPath.empty()) CheckOutputFile(bmpPath);

    std::vector<uint8_t> palette;
    if (int why = 0; !ReadStart(palettePath, 768, palette, why))
        Refuse("cannot read the palette " + ShownName(palettePath) + ": " + (why ? ErrnoText(why) : "it is a folder") +
               (paletteGiven ? "" : " (the default; --palette FILE names another)"));
    if (palette.size() < 768) Refuse(ShownName(palettePath) + " holds fewer than 768 bytes: not a palette");
    palette.resize(768);

    // The header first: a picture the game cannot load is refused before any
    // pixel is allocated or decoded.
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    std::string error;
    if (!ReadPngFile(input, GameLimits, rgba, w, h, error))
        Refuse(error +
               (error.find(" pixels: more than ") == std::string::npos
                    ? ""
                    : ": the game cannot load it (its heap holds 640 KB, the screen takes 64,000 bytes of it)"));
    if (!bmpPath.empty() && (w > 320 || h > 200))
        Refuse("a BMP of " + std::to_string(w) + " x " + std::to_string(h) +
               " would not load: the game takes BMP pictures up to 320 x 200 (an SCX picture may be larger)");

    const int zero[3] = {Wide(palette[0]), Wide(palette[1]), Wide(palette[2])};
    MapSummary summary;
    const std::vector<uint8_t> pixels = MapOntoPalette(rgba.data(), size_t(w) * h, palette, empty, summary);
    if (summary.opaqueZero > 0)
        std::fprintf(stderr,
                     "png2scx: warning: %zu opaque pixels have colour 0's RGB #%s and became %u, which is solid; "
                     "make empty areas transparent, or pass --empty %s\n",
                     summary.opaqueZero, Hex(zero[0], zero[1], zero[2]).c_str(), unsigned(summary.zeroBecame),
                     Hex(zero[0], zero[1], zero[2]).c_str());

    WriteBytes(output, ScxFile(uint16_t(w), uint16_t(h), pixels, palette));
    if (!bmpPath.empty()) WriteBytes(bmpPath, BmpFile(w, h, pixels, palette));
    // The summary goes where no picture does.
    std::fprintf(output == "-" || bmpPath == "-" ? stderr : stdout,
                 "png2scx: %s: %u x %u: %zu pixels water (164), %zu empty (0), %zu foam (165), %zu solid; "
                 "largest colour distance of a match %.1f\n",
                 ShownName(output).c_str(), unsigned(w), unsigned(h), summary.water, summary.emptied, summary.foam,
                 pixels.size() - summary.water - summary.emptied - summary.foam, std::sqrt(double(summary.farthest)));
    FinishStandardOutput();
    return 0;
}

int main(int argc, char** argv) {
    // Memory that cannot be had is an error like any other, never an abort.
    try {
        return Convert(argc, argv);
    } catch (const std::bad_alloc&) {
        Refuse("not enough memory");
    }
}
