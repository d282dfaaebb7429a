// palettemap.cpp - true colour onto the palette, and the SCX file of the result.
#include "imagefiles/palettemap.h"

#include "platform/platform.h"

// Turns RGBA pixels into palette indices and wraps such indices up as an SCX picture.
// MapOntoPalette settles the empty pixels itself and passes the others to NearestColour, which
// compares in 8-bit RGB after widening the palette's 6-bit components. Both index palette
// unchecked, so it must hold 768 bytes; only ScxFile takes a shorter one.
uint8_t NearestColour(const std::vector<uint8_t>& palette, int r, int g, int b, long* distance) {
    uint8_t best = 1;
    long bestDistance = -1;
    for (int e = 1; e < 256; e++) {
        long dr = r - DacTo8Bit(palette[e * 3]), dg = g - DacTo8Bit(palette[e * 3 + 1]),
             db = b - DacTo8Bit(palette[e * 3 + 2]);
        long d = dr * dr + dg * dg + db * db;
        // Strictly less lets the lowest index win a tie; -1 marks that nothing has been compared
        // yet, since 0 is a real distance.
        if (bestDistance < 0 || d < bestDistance) {
            best = uint8_t(e);
            bestDistance = d;
        }
    }
    if (distance) *distance = bestDistance;
    return best;
}

std::vector<uint8_t> MapOntoPalette(const uint8_t* rgba, size_t count, const std::vector<uint8_t>& palette,
                                    const int* emptyRgb, MapSummary& summary) {
    // Colour 0 is what the game leaves empty; an opaque pixel of exactly its
    // colour is matched to another entry, which is solid.
    const int zero[3] = {DacTo8Bit(palette[0]), DacTo8Bit(palette[1]), DacTo8Bit(palette[2])};
    summary = MapSummary{};
    std::vector<uint8_t> pixels(count);
    for (size_t i = 0; i < count; i++) {
        const uint8_t* p = &rgba[i * 4];
        if (p[3] < 128 || (emptyRgb && p[0] == emptyRgb[0] && p[1] == emptyRgb[1] && p[2] == emptyRgb[2])) {
            pixels[i] = 0;
            summary.emptied++;
            continue;
        }
        long distance = 0;
        pixels[i] = NearestColour(palette, p[0], p[1], p[2], &distance);
        if (distance > summary.farthest) summary.farthest = distance;
        // Compared in widened 8-bit values: a stored 32 matches only a pixel component of 130.
        if (p[0] == zero[0] && p[1] == zero[1] && p[2] == zero[2]) {
            summary.opaqueZero++;
            summary.zeroBecame = pixels[i];
        }
        if (pixels[i] == 164) summary.water++;
        if (pixels[i] == 165) summary.foam++;
    }
    return pixels;
}

std::vector<uint8_t> ScxFile(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels,
                             const std::vector<uint8_t>& palette) {
    std::vector<uint8_t> file = {'R', 'I', 'X', '3'};
    file.push_back(uint8_t(width));
    file.push_back(uint8_t(width >> 8));
    file.push_back(uint8_t(height));
    file.push_back(uint8_t(height >> 8));
    file.push_back(0xAF);  // 256-colour VGA palette
    file.push_back(0x00);  // not compressed
    std::vector<uint8_t> own = palette;
    // Exactly 768 bytes after the 10 header bytes put the pixels at offset 778, where ReadScx
    // seeks to them.
    own.resize(768, 0);
    file.insert(file.end(), own.begin(), own.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}
