// mkicon - the program's icon, made from the game's own first frames.
//
//   mkicon --data data --out build/icons/hicolor --name splash
//   mkicon --data data --out build-web/icons --sizes 32,192,512    (the page's)
//
// Plays the opening frames of a game with no key pressed, with the game's own
// loaders and drawing, and writes the lower-left corner of the screen (the
// wall, the needle and the water) as OUT/NxN/apps/NAME.png for the usual
// icon sizes. The corner is 72 x 60 pixels, square as the VGA shows it (its
// pixels are 1.2 times as tall as wide); each icon pixel is the exact area
// average of the screen pixels it covers.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/convert.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/version.h"
#include "screen/display.h"
#include "tools/toolkit.h"

static const char Usage[] = "usage: mkicon [--data DIR] --out DIR [--name NAME] [--sizes N,N,...]";

// The frame shown: the needle has swung up far enough to be seen.
constexpr int IconFrame = 16;
constexpr int CropX = 0, CropY = 140, CropWidth = 72, CropHeight = 60;
constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

[[noreturn]] static void Fail(const std::string& message) {
    std::fprintf(stderr, "mkicon: %s\n", message.c_str());
    std::exit(1);
}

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
            Fail("bad --sizes value '" + list + "' (sizes of 1 to " + std::to_string(IconSizeMax) +
                 ", separated by commas)");
        sizes.push_back(int(n));
        if (comma == std::string::npos) return sizes;
        from = comma + 1;
    }
}

void HeadlessFrameDone(uint32_t) {}

void HeadlessProgramEnd(uint8_t) {}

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
    std::string data, out, name = "splash";
    std::vector<int> sizes(std::begin(IconSizes), std::end(IconSizes));
    for (int i = 1; i < argc; i++) {
        std::string opt = argv[i];
        if (opt == "--version") {
            PrintVersion("mkicon");
            return 0;
        }
        if (i + 1 >= argc) Fail(std::string(Usage));
        std::string value = argv[++i];
        if (opt == "--data") {
            data = value;
        } else if (opt == "--out") {
            out = value;
        } else if (opt == "--name") {
            name = value;
        } else if (opt == "--sizes") {
            sizes = ParseSizes(value);
        } else {
            Fail(std::string(Usage));
        }
    }
    if (out.empty()) Fail(std::string(Usage));
    out = std::filesystem::absolute(out).string();
    if (!data.empty() && chdir(data.c_str()) != 0)
        Fail("cannot use data folder '" + data + "': " + std::strerror(errno));

    // The seed decides only the droplets, which these frames do not show.
    RandomSeedFixed = true;
    RandomSeedValue = 1;
    StartGame();
    for (int f = 0; f < IconFrame; f++) RunFrame();

    std::vector<uint8_t> rgb(size_t(CropWidth) * CropHeight * 3);
    for (int y = 0; y < CropHeight; y++)
        for (int x = 0; x < CropWidth; x++) {
            uint8_t c = VideoMemory[(CropY + y) * ScreenWidth + CropX + x];
            for (int k = 0; k < 3; k++)
                rgb[(size_t(y) * CropWidth + size_t(x)) * 3 + size_t(k)] = DacTo8Bit(Vga.colourTable[c * 3 + k]);
        }
    DoneScreen();
    for (int size : sizes) {
        std::string dir = out + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) Fail("cannot make folder '" + dir + "': " + ec.message());
        std::string error;
        std::string path = dir + "/" + name + ".png";
        if (!WriteRgbPng(path, size, size, Shrink(rgb, size).data(), error))
            Fail("cannot write " + path + ": " + error);
    }
    return 0;
}
