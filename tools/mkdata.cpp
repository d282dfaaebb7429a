// mkdata - makes the default data files from their text sources.
//
//   mkdata [--src DIR] [--out DIR] [--preview FILE.png] [--scale K]
//
// Reads DIR/gfx2.txt (the colours), DIR/kanal.txt and DIR/zeiger.txt (text art)
// and writes OUT/gfx2.pal, OUT/kanal.scx and OUT/zeiger.scx. The defaults are
// data/src and data, so `build/mkdata` run from the top of the tree remakes
// the committed files. --preview also writes the first screen the player sees
// (the channel at the bottom, the needle at rest, no text) as a PNG.
//
// gfx2.txt, one entry or ramp a line ('#' starts a comment):
//   4       63 13 9                  entry 4: red, green, blue, 0..63 each
//   16-23   10 11 13   46 48 52      a ramp from the first colour to the second
// Every entry 0..255 must be given exactly once.
//
// Picture files:
//   size 320 35                      width and height
//   key w 164                        character w stands for colour 164
//   art                              then height lines of width characters
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "files/cmdline.h"
#include "files/lines.h"
#include "files/outfile.h"
#include "files/pngfile.h"
#include "files/quote.h"
#include "files/version.h"
#include "game/game.h"
#include "host/convert.h"
#include "imagefiles/palettemap.h"
#include "platform/platform.h"

struct Picture {
    int width;
    int height;
    std::vector<uint8_t> pixels;  // top row first
};

// A source is far smaller than this; anything larger is no source.
constexpr LineLimits SourceLimits = {65536, 16 << 20};

static std::vector<std::string> ReadLines(const std::string& path) {
    LineReader in;
    std::string error, line;
    if (!OpenLines(in, path, SourceLimits, error)) Refuse(error);
    std::vector<std::string> lines;
    while (NextLine(in, line, error)) lines.push_back(line);
    CloseLines(in);
    if (!error.empty()) Refuse(error);
    return lines;
}

static std::string StripComment(const std::string& line) {
    size_t hash = line.find('#');
    return hash == std::string::npos ? line : line.substr(0, hash);
}

static int ParseInt(const std::string& word, int low, int high, const std::string& where) {
    unsigned long long value = 0;
    if (low < 0 || !ParseNumber(word, static_cast<unsigned long long>(high), value) ||
        value < static_cast<unsigned long long>(low))
        Refuse(where + ": " + Quoted(word) + " is not a number from " + std::to_string(low) + " to " +
               std::to_string(high));
    return int(value);
}

// a + (b - a) * i / n, rounded half away from zero, in whole numbers only.
static int Between(int a, int b, int i, int n) {
    if (n == 0) return a;
    int num = (b - a) * i;
    int step = num >= 0 ? (2 * num + n) / (2 * n) : -((-2 * num + n) / (2 * n));
    return a + step;
}

static std::vector<uint8_t> ReadPalette(const std::string& path) {
    std::vector<uint8_t> palette(768, 0);
    std::vector<bool> given(256, false);
    std::vector<std::string> lines = ReadLines(path);
    for (size_t n = 0; n < lines.size(); n++) {
        const std::string where = ShownName(path) + ":" + std::to_string(n + 1);
        std::istringstream words(StripComment(lines[n]));
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        int first, last;
        size_t dash = w[0].find('-');
        if (dash == std::string::npos) {
            first = last = ParseInt(w[0], 0, 255, where);
        } else {
            first = ParseInt(w[0].substr(0, dash), 0, 255, where);
            last = ParseInt(w[0].substr(dash + 1), first, 255, where);
        }
        const size_t want = first == last ? 4 : 7;
        if (w.size() != want) Refuse(where + (first == last ? ": want 'N r g b'" : ": want 'N-M r g b r g b'"));
        int from[3], to[3];
        for (int c = 0; c < 3; c++) {
            from[c] = ParseInt(w[1 + c], 0, 63, where);
            to[c] = first == last ? from[c] : ParseInt(w[4 + c], 0, 63, where);
        }
        for (int e = first; e <= last; e++) {
            if (given[e]) Refuse(where + ": entry " + std::to_string(e) + " is given twice");
            given[e] = true;
            for (int c = 0; c < 3; c++) palette[e * 3 + c] = uint8_t(Between(from[c], to[c], e - first, last - first));
        }
    }
    for (int e = 0; e < 256; e++)
        if (!given[e]) Refuse(ShownName(path) + ": entry " + std::to_string(e) + " is missing");
    return palette;
}

static Picture ReadPicture(const std::string& path) {
    Picture picture{0, 0, {}};
    int key[256];
    for (int& k : key) k = -1;
    std::vector<std::string> lines = ReadLines(path);
    size_t n = 0;
    for (; n < lines.size(); n++) {
        const std::string where = ShownName(path) + ":" + std::to_string(n + 1);
        std::istringstream words(StripComment(lines[n]));
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        if (w[0] == "size" && w.size() == 3) {
            picture.width = ParseInt(w[1], 1, 65535, where);
            picture.height = ParseInt(w[2], 1, 65535, where);
        } else if (w[0] == "key" && w.size() == 3 && w[1].size() == 1) {
            key[uint8_t(w[1][0])] = ParseInt(w[2], 0, 255, where);
        } else if (w[0] == "art" && w.size() == 1) {
            n++;
            break;
        } else {
            Refuse(where + ": want 'size W H', 'key C N' or 'art'");
        }
    }
    if (picture.width == 0) Refuse(ShownName(path) + ": no 'size' before 'art'");
    if (lines.size() - n < size_t(picture.height))
        Refuse(ShownName(path) + ": " + std::to_string(picture.height) + " rows of art wanted");
    for (int y = 0; y < picture.height; y++) {
        const std::string& row = lines[n + size_t(y)];
        const std::string where = ShownName(path) + ":" + std::to_string(n + size_t(y) + 1);
        if (row.size() != size_t(picture.width))
            Refuse(where + ": row has " + std::to_string(row.size()) + " characters, want " +
                   std::to_string(picture.width));
        for (char c : row) {
            int colour = key[uint8_t(c)];
            if (colour < 0) Refuse(where + ": no key for " + Quoted(std::string(1, c)));
            picture.pixels.push_back(uint8_t(colour));
        }
    }
    for (size_t rest = n + size_t(picture.height); rest < lines.size(); rest++)
        if (!lines[rest].empty()) Refuse(ShownName(path) + ":" + std::to_string(rest + 1) + ": text after the art");
    return picture;
}

static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    if (!WriteBytes(path, bytes, error)) OutputFailed(error);
}

static std::vector<uint8_t> ScxFile(const Picture& picture, const std::vector<uint8_t>& palette) {
    return ScxFile(uint16_t(picture.width), uint16_t(picture.height), picture.pixels, palette);
}

// What the player sees first: the channel at (ChannelX, ChannelY) over colour 0 and the
// needle at rest, flat to the right from (5, 164).
static void WritePreview(const std::string& path, const Picture& channel, const std::vector<uint8_t>& palette,
                         int scale) {
    std::vector<uint8_t> frame(320 * 200, 0);
    for (int y = 0; y < channel.height; y++)
        for (int x = 0; x < channel.width; x++) {
            const int sx = ChannelX + x, sy = ChannelY + y;
            uint8_t c = channel.pixels[size_t(y) * size_t(channel.width) + size_t(x)];
            if (sy < 200 && sx < 320 && c != 0) frame[size_t(sy) * 320 + size_t(sx)] = c;
        }
    for (int x = 5; x <= 25; x++) frame[164 * 320 + size_t(x)] = 4;
    const int w = 320 * scale, h = 200 * scale;
    std::vector<uint8_t> scaled;
    ScaleFrame(frame.data(), w, h, scaled);
    std::vector<uint8_t> rgb(scaled.size() * 3);
    IndexedToRgb(scaled.data(), scaled.size(), palette.data(), rgb.data());
    std::string error;
    if (!WriteRgbPng(path, w, h, rgb.data(), error)) OutputFailed(error);
}

int main(int argc, char** argv) {
    std::string src = "data/src", out = "data", preview;
    int scale = 1;
    CLI::App app;
    CommandLineStart(app, "mkdata", "Makes the default data files from their text sources.");
    AddPath(app, "--src", src, "DIR", "the folder of gfx2.txt, kanal.txt and zeiger.txt (default data/src)");
    CLI::Option* outOption =
        AddOutFolderOption(app, out,
                           "gfx2.pal, kanal.scx and zeiger.scx (default data; with --preview they are written only "
                           "when --out is given)");
    AddOutputOption(app, "--preview", preview, "the first screen the player sees, as a PNG");
    CLI::Option* scaleOption = AddScaleOption(app, scale, 1, "the preview (with --preview)");
    CommandLineParse(app, argc, argv);
    if (scaleOption->count() > 0 && preview.empty()) UsageError("--scale is for the preview: it goes with --preview");
    // A preview alone writes no data files.
    const bool dataFiles = preview.empty() || outOption->count() > 0;
    if (dataFiles) CheckOutputFolder(out);
    if (!preview.empty()) CheckOutputFile(preview);
    std::vector<uint8_t> palette = ReadPalette(src + "/gfx2.txt");
    Picture channel = ReadPicture(src + "/kanal.txt");
    Picture needle = ReadPicture(src + "/zeiger.txt");
    if (dataFiles) {
        WriteBytes(out + "/gfx2.pal", palette);
        WriteBytes(out + "/kanal.scx", ScxFile(channel, palette));
        WriteBytes(out + "/zeiger.scx", ScxFile(needle, palette));
    }
    if (!preview.empty()) WritePreview(preview, channel, palette, scale);
    return 0;
}
