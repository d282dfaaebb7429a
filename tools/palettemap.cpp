// palettemap.cpp - true colour onto the palette, and the SCX file of the result.
#include "tools/palettemap.h"

#include "platform/convert.h"

// Low byte first: 320 goes out as 0x40, 0x01. Bits above the 16th are dropped, so 65536 would be
// written as 0.
static void PutWord(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

uint8_t NearestColour(const std::vector<uint8_t>& palette, int r, int g, int b) {
    uint8_t best = 1;
    // Negative means nothing compared yet, so entry 1 is taken whatever its distance.
    long bestDistance = -1;
    for (int e = 1; e < 256; e++) {
        // The palette's components are widened from 6 to 8 bits to be on the same scale as r, g
        // and b.
        long dr = r - DacTo8Bit(palette[e * 3]), dg = g - DacTo8Bit(palette[e * 3 + 1]),
             db = b - DacTo8Bit(palette[e * 3 + 2]);
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = uint8_t(e);
            bestDistance = d;
        }
    }
    return best;
}

std::vector<uint8_t> MapOntoPalette(const uint8_t* rgba, size_t count, const std::vector<uint8_t>& palette) {
    std::vector<uint8_t> pixels(count);
    for (size_t i = 0; i < count; i++) {
        const uint8_t* p = &rgba[i * 4];
        pixels[i] = p[3] < 128 ? 0 : NearestColour(palette, p[0], p[1], p[2]);
    }
    return pixels;
}

std::vector<uint8_t> ScxFile(uint32_t w, uint32_t h, const std::vector<uint8_t>& pixels,
                             const std::vector<uint8_t>& palette) {
    std::vector<uint8_t> file = {'R', 'I', 'X', '3'};
    PutWord(file, w);
    PutWord(file, h);
    file.push_back(0xAF);  // 256-colour VGA palette
    file.push_back(0x00);  // not compressed
    // Copied whole, still in 6-bit components. The header before it is 10 bytes, so with a
    // 768-byte palette the pixels start at offset 778.
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}
