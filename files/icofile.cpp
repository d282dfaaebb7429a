// icofile.cpp - icon files (icofile.h).
#include "files/icofile.h"

// Builds an icon file in memory: IcoFile writes the header and directory through Put16 and Put32,
// low byte first, then appends the PNG data in the same order.
static void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::vector<uint8_t> IcoFile(const std::vector<IcoPicture>& pictures) {
    std::vector<uint8_t> out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon, not a cursor
    Put16(out, uint32_t(pictures.size()));
    // Picture data starts after the 6-byte header and 16 bytes for each entry: with two pictures
    // the first is at 38, and if it takes 100 bytes, the second is at 138.
    uint32_t offset = 6 + 16 * uint32_t(pictures.size());
    for (const IcoPicture& p : pictures) {
        out.push_back(uint8_t(p.size == 256 ? 0 : p.size));  // 0 stands for 256
        out.push_back(uint8_t(p.size == 256 ? 0 : p.size));
        out.push_back(0);  // no palette
        out.push_back(0);
        Put16(out, 1);   // colour planes
        Put16(out, 32);  // bits per pixel
        Put32(out, uint32_t(p.png.size()));
        Put32(out, offset);
        offset += uint32_t(p.png.size());
    }
    for (const IcoPicture& p : pictures) out.insert(out.end(), p.png.begin(), p.png.end());
    return out;
}
