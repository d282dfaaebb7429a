// mkicon - the program's icon, made from the game's own first frames.
//
//   mkicon --data data --out build/icons/hicolor --name splash [--ico splash.ico]
//   mkicon --data data --out build-web/icons --sizes 32,192,512    (the page's)
//
// Plays the opening frames of a game with no key pressed, with the game's own
// loaders and drawing, and writes the lower-left corner of the screen (the
// wall, the needle and the water) as OUT/NxN/apps/NAME.png for the usual
// icon sizes. The corner is 72 x 60 pixels, square as the VGA shows it (its
// pixels are 1.2 times as tall as wide); each icon pixel is the exact area
// average of the screen pixels it covers. --ico also writes those pictures
// as one Windows icon file.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
    AddPath(app, "--data", data, "DIR", "the folder of the data files (default: the current folder)");
    AddPath(app, "--out", out, "DIR", "where the icons go, as DIR/NxN/apps/NAME.png (needed)");
    AddPath(app, "--name", name, "NAME", "the icons' name (default splash)");
    AddPath(app, "--ico", ico, "FILE", "the same pictures also as one Windows icon file");
    app.add_option("--sizes", sizeList, "the icons' sizes in pixels, 1 to 1024 (default 16,22,24,32,48,64,128,256)")
        ->type_name("N,N,...");
    CommandLineParse(app, argc, argv);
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
    ProgramName = "mkicon";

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
        std::string path = dir + "/" + name + ".png";
        if (!WriteRgbPng(path, size, size, Shrink(rgb, size).data(), error)) OutputFailed(error);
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
