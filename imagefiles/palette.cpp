// palette.cpp - reading the palette file.
#include "imagefiles/palette.h"

#include "imagefiles/fatal.h"
#include "platform/platform.h"
#include "screen/display.h"

// Overwrites the shared Palette straight from the start of the file; opening, reading and closing
// each go through CheckIo with their own place.
void LoadPalette(const std::string& name) {
    std::string fileName = CutText(name);
    DosFile file{-1};
    CheckIo(FileOpen(fileName.c_str(), file), place::PaletteOpen);
    CheckIo(FileRead(file, Palette, sizeof Palette), place::PaletteRead);
    CheckIo(FileClose(file), place::PaletteClose);
}
