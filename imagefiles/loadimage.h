// loadimage.h - pictures from SCX and 8-bit BMP files into the image table.
//
//   LoadImage("zeiger.scx");  // slot ImageTable.count, then count + 1
//
// The kind of file is told by its first two bytes ("RI" or "BM"), never by its
// name. A bad file ends the program (FatalError or a run-time error); a load
// that returns has put the whole picture in its slot.
#pragma once

#include <string>

// Opens name, reads the picture into the next free slot and closes the file.
void LoadImage(const std::string& name);
