// splash_web.cpp - the game in a web page: the program the page starts for
// each game, and the page's way to put a PNG into the game's colours.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/game.h"
#include "imagefiles/palettemap.h"

extern "C" {

// The page decoded a PNG into rgba (w x h pixels of red, green, blue, alpha);
// this maps it onto palette (768 bytes) as png2scx does. Returns an SCX file
// taken with malloc, its size in *size; the page frees it.
EMSCRIPTEN_KEEPALIVE uint8_t* SplashMapPicture(const uint8_t* rgba, uint32_t w, uint32_t h, const uint8_t* palette,
                                               uint32_t* size) {
    if (w > 65535 || h > 65535) return nullptr;
    const std::vector<uint8_t> colours(palette, palette + 768);
    MapSummary summary;
    const std::vector<uint8_t> pixels = MapOntoPalette(rgba, size_t(w) * h, colours, nullptr, summary);
    const std::vector<uint8_t> scx = ScxFile(uint16_t(w), uint16_t(h), pixels, colours);
    uint8_t* out = static_cast<uint8_t*>(std::malloc(scx.size()));
    if (out == nullptr) return nullptr;
    std::memcpy(out, scx.data(), scx.size());
    *size = uint32_t(scx.size());
    return out;
}
}

int main() { RunGame(); }
