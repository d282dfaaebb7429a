// fuzz_png.cpp - any bytes as a PNG, turned into a picture of the game's
// colours as png2scx does: within the limits or refused with a message; the
// pixels are those of the nearest entries; transparent ones are empty.
#include <cstdint>
#include <string>
#include <vector>

#include "files/pngread.h"
#include "imagefiles/palettemap.h"
#include "tests/fuzz/harness.h"

// Smaller than the game's limits, so that an input's work stays short.
constexpr PngLimits FuzzLimits = {1024, 1024, 65536};

static std::vector<uint8_t> TestPalette() {
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < 768; i++) palette[i] = uint8_t((i * 7 + i / 3 * 13) % 64);
    return palette;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> palette = TestPalette();
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    std::string error;
    if (!ReadPngMemory(data, size, "in.png", FuzzLimits, rgba, w, h, error)) {
        Require(!error.empty() && error.size() < 400, "a refusal without a short message: " + error);
        Require(rgba.empty(), "a refused picture left its pixels");
        return 0;
    }
    Require(w >= 1 && h >= 1 && w <= FuzzLimits.width && h <= FuzzLimits.height, "a size out of the limits");
    Require(uint64_t(w) * h <= FuzzLimits.pixels, "more pixels than the limit");
    Require(rgba.size() == size_t(w) * h * 4, "the pixels are not width x height x 4 bytes");
    MapSummary summary;
    const std::vector<uint8_t> pixels = MapOntoPalette(rgba.data(), size_t(w) * h, palette, nullptr, summary);
    size_t emptied = 0;
    for (size_t i = 0; i < pixels.size(); i++) {
        const uint8_t* p = &rgba[i * 4];
        if (p[3] < 128) {
            Require(pixels[i] == 0, "a transparent pixel is not empty");
            emptied++;
        } else if (i < 4096) {
            Require(pixels[i] == NearestColour(palette, p[0], p[1], p[2]), "a pixel is not its nearest entry");
        }
    }
    Require(summary.emptied == emptied, "the summary counts other empty pixels");
    return 0;
}
