// bmp.h - 8-bit BMP files of the common layout for the loader's tests, with
// every field the reader uses open to a wrong value.
//
//   WriteFile("bild.bmp", MakeBmp(BmpOf(5, 3, pixels)));  // 5 x 3, rows padded to 4
//   BmpLayout deep = BmpOf(640, 480, {}); deep.bits = 24;
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Little-endian, as BMP stores it. Through at(): GCC 12 on s390x cannot see
// that an indexed store here stays inside the vector, and warns.
inline void PutLong(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b.at(at + size_t(i)) = uint8_t(v >> (8 * i));
}

// A colour table whose entries differ in every component.
inline std::vector<uint8_t> TestColourTable() {
    std::vector<uint8_t> table(1024);
    for (int e = 0; e < 256; e++) {
        table[size_t(e) * 4] = uint8_t(e);              // blue
        table[size_t(e) * 4 + 1] = uint8_t(255 - e);    // green
        table[size_t(e) * 4 + 2] = uint8_t(e * 7 + 3);  // red
        table[size_t(e) * 4 + 3] = uint8_t(0xA5);       // ignored
    }
    return table;
}

struct BmpLayout {
    uint32_t widthField, heightField;   // as stored; the picture is their low 16 bits
    std::vector<uint8_t> topDown;       // width x height, top row first; empty: no rows at all
    int padding;                        // bytes after each row; -1: up to a multiple of 4
    std::optional<int32_t> storedSize;  // header's file size; default: the true one
    uint16_t bits;
    std::vector<uint8_t> colours;  // 1024 bytes from offset 54
};

inline BmpLayout BmpOf(uint32_t widthField, uint32_t heightField, std::vector<uint8_t> topDown, int padding = -1,
                       std::optional<int32_t> storedSize = std::nullopt) {
    return {widthField, heightField, std::move(topDown), padding, storedSize, 8, TestColourTable()};
}

// The common 8-bit layout: 40-byte information header, 256 colours, rows
// bottom row first from offset 1078.
inline std::vector<uint8_t> MakeBmp(const BmpLayout& bmp) {
    const uint32_t w = bmp.widthField & 0xFFFF, h = bmp.heightField & 0xFFFF;
    const uint32_t pad = bmp.padding >= 0 ? uint32_t(bmp.padding) : (4 - w % 4) % 4;
    std::vector<uint8_t> file(1078, 0);
    file[0] = 'B', file[1] = 'M';
    PutLong(file, 10, 1078);
    PutLong(file, 14, 40);
    PutLong(file, 18, bmp.widthField);
    PutLong(file, 22, bmp.heightField);
    file[26] = 1;
    file[28] = uint8_t(bmp.bits), file[29] = uint8_t(bmp.bits >> 8);
    PutLong(file, 46, 256);
    std::copy(bmp.colours.begin(), bmp.colours.end(), file.begin() + 54);
    for (uint32_t r = h; !bmp.topDown.empty() && r-- > 0;) {
        for (uint32_t x = 0; x < w; x++) file.push_back(bmp.topDown[r * w + x]);
        for (uint32_t k = 0; k < pad; k++) file.push_back(uint8_t(0xC0 + k));  // not picture bytes
    }
    PutLong(file, 2, uint32_t(bmp.storedSize ? *bmp.storedSize : int32_t(file.size())));
    return file;
}

// Pixels that differ from their neighbours, none of them 0.
inline std::vector<uint8_t> Pattern(uint32_t w, uint32_t h) {
    std::vector<uint8_t> p(size_t(w) * h);
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) p[size_t(y) * w + x] = uint8_t(x * 7 + y * 31 + 1);
    return p;
}
