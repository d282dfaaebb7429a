// mkicon - the program's icon, made from the game's own first frames and colours.
//
//   mkicon --data data --out build/icons/hicolor --name splash [--ico splash.ico]
//   mkicon --data data --out build-web/icons --sizes 32,192,512    (the page's)
//   mkicon --data data --out build-web/icons --sizes 192,512 --maskable
//
// Plays the opening frames of a game with no key pressed, with the game's own
// loaders and drawing. Sizes above 32 are the lower-left corner of the screen
// (the wall, the needle and the water) as OUT/NxN/apps/NAME.png. The corner
// is 72 x 60 pixels, square as the VGA shows it (its pixels are 1.2 times as
// tall as wide); each icon pixel is the exact area average of the screen
// pixels it covers. Shrunk to 32 pixels or fewer the needle is lost, so those
// sizes are drawn instead: the needle on its pivot and a drop, in the game's
// colours, on a rounded tile of its background, transparent around it.
// --maskable draws every size as NAME-maskable.png for a page's manifest: the
// tile fills the square, and the shapes keep inside the central circle of
// 80% that any mask leaves. --ico also writes the pictures as one Windows
// icon file.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/cmdline.h"
#include "files/hostfile.h"
#include "files/icofile.h"
#include "files/outfile.h"
#include "files/pngfile.h"
#include "files/quote.h"
#include "game/game.h"
#include "host/convert.h"
#include "host/headless.h"
#include "platform/platform.h"
#include "screen/display.h"

// The frame shown: the needle has swung up far enough to be seen.
constexpr int IconFrame = 16;
constexpr int CropX = 0, CropY = 140, CropWidth = 72, CropHeight = 60;
constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr unsigned long long IconSizeMax = 1024;

// ---------------------------------------------------------------- drawn icons

// Sizes up to this are drawn (the needle and a drop), larger ones shrunk.
constexpr int DrawnSizeMax = 32;
// Of the game's colours: the background, the needle (the ball's), a droplet.
constexpr uint8_t TileColour = 0, NeedleColour = 4, DropColour = 165;
// Each icon pixel is the average of Subsamples x Subsamples points.
constexpr int Subsamples = 8;

// A point of the icon's square: 0 to 1 across and down.
struct Spot {
    double x, y;
};

// Inside the rounded tile (inset by 0.02, corners of radius 0.22).
static bool InTile(Spot p) {
    const double inset = 0.02, radius = 0.22;
    const double cx = std::clamp(p.x, inset + radius, 1 - inset - radius);
    const double cy = std::clamp(p.y, inset + radius, 1 - inset - radius);
    return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= radius * radius;
}

// Within halfWidth of the segment from a to b.
static bool InStroke(Spot p, Spot a, Spot b, double halfWidth) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey <= halfWidth * halfWidth;
}

// A drop: the circle about centre with its two tangents from the tip.
static bool InDrop(Spot p, Spot tip, Spot centre, double radius) {
    const double cx = p.x - centre.x, cy = p.y - centre.y;
    if (cx * cx + cy * cy <= radius * radius) return true;
    const double ax = centre.x - tip.x, ay = centre.y - tip.y;
    const double length = std::sqrt(ax * ax + ay * ay);
    const double ux = ax / length, uy = ay / length;
    const double px = p.x - tip.x, py = p.y - tip.y;
    const double along = px * ux + py * uy, across = std::fabs(px * uy - py * ux);
    const double side = std::sqrt(length * length - radius * radius);  // tip to where a tangent meets the circle
    return along >= 0 && along <= side * side / length && across <= along * radius / side;
}

// The colour that covers p: -1 none, else a palette index. With maskable the
// tile is the whole square and the shapes shrink toward its centre.
static int ColourAt(Spot p, bool maskable) {
    if (!maskable && !InTile(p)) return -1;
    if (maskable) {
        // The shapes reach 0.49 from the centre; the safe circle's radius is 0.4.
        const double scale = 0.76;
        p = {0.5 + (p.x - 0.5) / scale, 0.5 + (p.y - 0.5) / scale};
    }
    const Spot pivot = {0.24, 0.76};
    if (InDrop(p, {0.74, 0.40}, {0.74, 0.68}, 0.15)) return DropColour;
    if (InStroke(p, pivot, {0.60, 0.28}, 0.075) || InStroke(p, pivot, pivot, 0.12)) return NeedleColour;
    return TileColour;
}

// size x size pixels of red, green, blue and opacity.
static std::vector<uint8_t> DrawIcon(int size, bool maskable, const uint8_t colourTable[768]) {
    std::vector<uint8_t> icon(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            long sum[3] = {0, 0, 0}, covered = 0;
            for (int j = 0; j < Subsamples; j++)
                for (int i = 0; i < Subsamples; i++) {
                    const Spot p = {(x + (i + 0.5) / Subsamples) / size, (y + (j + 0.5) / Subsamples) / size};
                    const int colour = ColourAt(p, maskable);
                    if (colour < 0) continue;
                    const uint8_t index = uint8_t(colour);
                    uint8_t rgb[3];
                    IndexedToRgb(&index, 1, colourTable, rgb);
                    for (int k = 0; k < 3; k++) sum[k] += rgb[k];
                    covered++;
                }
            uint8_t* out = &icon[(size_t(y) * size_t(size) + size_t(x)) * 4];
            for (int k = 0; k < 3; k++) out[k] = covered ? uint8_t((sum[k] + covered / 2) / covered) : 0;
            out[3] = uint8_t((covered * 255 + Subsamples * Subsamples / 2) / (Subsamples * Subsamples));
        }
    return icon;
}

// ---------------------------------------------------------------- the scene shrunk

// "32,192,512": each 1 to IconSizeMax.
static std::vector<int> ParseSizes(const std::string& list) {
    std::vector<int> sizes;
    size_t from = 0;
    for (;;) {
        const size_t comma = list.find(',', from);
        unsigned long long n = 0;
        const std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!ParseNumber(item, IconSizeMax, n) || n == 0)
            UsageError("--sizes: want sizes of 1 to " + std::to_string(IconSizeMax) + ", separated by commas");
        sizes.push_back(int(n));
        if (comma == std::string::npos) return sizes;
        from = comma + 1;
    }
}

// How much of source cell s (width size in units of 1/size) lies in icon cell i
// (width span): the overlap of [i * span, (i + 1) * span) and [s * size, (s + 1) * size).
static int Overlap(int i, int span, int s, int size) {
    int low = std::max(i * span, s * size), high = std::min((i + 1) * span, (s + 1) * size);
    return high > low ? high - low : 0;
}

static std::vector<uint8_t> Shrink(const std::vector<uint8_t>& rgb, int size) {
    std::vector<uint8_t> icon(size_t(size) * size_t(size) * 3);
    const long area = long(CropWidth) * CropHeight;
    for (int j = 0; j < size; j++)
        for (int i = 0; i < size; i++) {
            long sum[3] = {0, 0, 0};
            for (int sy = j * CropHeight / size; sy < CropHeight && sy * size < (j + 1) * CropHeight; sy++) {
                int wy = Overlap(j, CropHeight, sy, size);
                for (int sx = i * CropWidth / size; sx < CropWidth && sx * size < (i + 1) * CropWidth; sx++) {
                    long w = long(wy) * Overlap(i, CropWidth, sx, size);
                    for (int k = 0; k < 3; k++)
                        sum[k] += w * rgb[(size_t(sy) * CropWidth + size_t(sx)) * 3 + size_t(k)];
                }
            }
            for (int k = 0; k < 3; k++)
                icon[(size_t(j) * size_t(size) + size_t(i)) * 3 + size_t(k)] = uint8_t((sum[k] + area / 2) / area);
        }
    return icon;
}

int main(int argc, char** argv) {
    std::string data, out, name = "splash", ico, sizeList;
    CLI::App app;
    CommandLineStart(app, "mkicon", "The program's icon, made from the game's own first frames.");
    // A tool of the build, run on the source's data: no installed data here.
    AddDataFolderOption(app, data, "the current folder");
    AddOutFolderOption(app, out, "the icons, as DIR/NxN/apps/NAME.png (needed)");
    AddPath(app, "--name", name, "NAME", "the icons' name (default splash)");
    AddOutputOption(app, "--ico", ico, "the same pictures also as one Windows icon file");
    app.add_option("--sizes", sizeList,
                   "the icons' sizes in pixels, 1 to 1024 (default 16,22,24,32,48,64,128,256); up to 32 drawn as "
                   "the needle and a drop, with transparency (--sizes 32: a page's favicon), larger ones the "
                   "game's corner")
        ->type_name("N,N,...");
    bool maskable = false;
    app.add_flag("--maskable", maskable,
                 "every size drawn as NAME-maskable.png for a page's manifest (purpose maskable): an opaque "
                 "square, the shapes within its central 80% circle");
    CommandLineParse(app, argc, argv);
    if (maskable && !ico.empty()) UsageError("--maskable is for a page, not for --ico");
    const std::vector<int> sizes =
        sizeList.empty() ? std::vector<int>(std::begin(IconSizes), std::end(IconSizes)) : ParseSizes(sizeList);
    // A Windows icon holds pictures of up to 256 pixels.
    if (!ico.empty() && *std::max_element(sizes.begin(), sizes.end()) > 256)
        UsageError("--ico takes sizes of up to 256");
    if (out.empty()) UsageError("--out DIR is needed");
    const std::string cwd = CurrentFolder();
    out = AbsolutePath(out, cwd);
    CheckOutputFolder(out);
    if (!ico.empty()) {
        ico = AbsolutePath(ico, cwd);
        CheckOutputFile(ico);
    }
    if (!data.empty()) EnterFolder(data, "data folder");

    // The seed decides only the droplets, which these frames do not show.
    RandomSeedFixed = true;
    RandomSeedValue = 1;
    StartGame();
    for (int f = 0; f < IconFrame; f++) RunFrame();

    std::vector<uint8_t> rgb(size_t(CropWidth) * CropHeight * 3);
    for (int y = 0; y < CropHeight; y++)
        IndexedToRgb(VideoMemory + (CropY + y) * ScreenWidth + CropX, CropWidth, Vga.colourTable,
                     &rgb[size_t(y) * CropWidth * 3]);
    DoneScreen();
    std::vector<IcoPicture> pictures;
    for (int size : sizes) {
        std::string dir = out + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        // The folders of the icon theme's layout are part of the output, inside the one named.
        std::error_code ec;
        MakeFolders(dir, ec);
        if (ec) OutputFailed("cannot make folder " + ShownName(dir) + ": " + ErrnoText(ec.value()));
        std::string error;
        std::string path = dir + "/" + name + (maskable ? "-maskable" : "") + ".png";
        const bool written =
            maskable || size <= DrawnSizeMax
                ? WriteRgbaPng(path, size, size, DrawIcon(size, maskable, Vga.colourTable).data(), error)
                : WriteRgbPng(path, size, size, Shrink(rgb, size).data(), error);
        if (!written) OutputFailed(error);
        if (!ico.empty()) {
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (in.bad() || png.empty()) OutputFailed("cannot read back " + ShownName(path));
            pictures.push_back({size, png});
        }
    }
    if (std::string error; !ico.empty() && !WriteBytes(ico, IcoFile(pictures), error)) OutputFailed(error);
    return 0;
}
