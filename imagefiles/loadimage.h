// loadimage.h - pictures from SCX and 8-bit BMP files into the image table.
//
//   LoadImage("zeiger.scx");  // slot ImageTable.count, then count + 1
//
// The kind of file is told by its first two bytes ("RI" or "BM"), never by its
// name. A bad file ends the program (FatalError or a run-time error); a load
// that returns has put the whole picture in its slot.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// Work area of ReadBmp: the colour table of the last BMP read into slot 0,
// 256 entries of blue, green, red and a spare byte.
extern uint8_t BmpColourTable[1024];

// Opens name, reads the picture into the next free slot and closes the file.
void LoadImage(const std::string& name);
// The readers behind LoadImage. file is open just after the two signature
// bytes; each fills slot ImageTable.count and then raises the count, and
// leaves the file open for LoadImage to close.
void ReadScx(DosFile& file, const std::string& name);
void ReadBmp(DosFile& file, const std::string& name);
