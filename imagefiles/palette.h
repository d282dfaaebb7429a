// palette.h - the palette file: 768 bytes, red, green, blue of 256 colours.
//
//   LoadPalette("gfx2.pal"); SetPalette();  // the display takes it only then
#pragma once

#include <string>

// Reads the first 768 bytes of name into Palette, unchanged. A missing or
// short file ends the program with a run-time error.
void LoadPalette(const std::string& name);
