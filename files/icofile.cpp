// icofile.cpp - icon files (icofile.h).
#include "files/icofile.h"

#include "files/outfile.h"

std::vector<uint8_t> IcoFile(const std::vector<IcoPicture>& pictures) {
    std::vector<uint8_t> out;
    PutWord(out, 0);  // reserved
    PutWord(out, 1);  // an icon, not a cursor
    PutWord(out, uint32_t(pictures.size()));
    uint32_t offset = 6 + 16 * uint32_t(pictures.size());
    for (const IcoPicture& p : pictures) {
        out.push_back(uint8_t(p.size == 256 ? 0 : p.size));  // 0 stands for 256
        out.push_back(uint8_t(p.size == 256 ? 0 : p.size));
        out.push_back(0);  // no palette
        out.push_back(0);
        PutWord(out, 1);   // colour planes
        PutWord(out, 32);  // bits per pixel
        PutLong(out, uint32_t(p.png.size()));
        PutLong(out, offset);
        offset += uint32_t(p.png.size());
    }
    for (const IcoPicture& p : pictures) out.insert(out.end(), p.png.begin(), p.png.end());
    return out;
}
