// icofile.h - a Windows icon file (.ico) holding PNG pictures, one for each
// size, as Windows Vista and later read them.
//
//   std::vector<uint8_t> ico = IcoFile({{16, png16}, {256, png256}});
#pragma once

#include <cstdint>
#include <vector>

struct IcoPicture {
    int size;                  // width and height, 1 to 256
    std::vector<uint8_t> png;  // the whole PNG file
};

// The header, one directory entry for each picture in the order given, then
// the pictures themselves.
std::vector<uint8_t> IcoFile(const std::vector<IcoPicture>& pictures);
