// toolkit.h - what the tools share: numbers on the command line, output files
// checked to their last byte, PNG pictures and the SCX layout.
//
//   unsigned long long n;
//   if (!ParseNumber(argv[i], 16, n)) ...;              // 0 to 16, digits only
//   std::string error;
//   if (!WriteBytes("out.scx", ScxFile(w, h, pixels, palette), error)) Fail(error);
//   if (!WriteRgbPng("shot.png", w, h, rgb.data(), error)) Fail(error);
//
// Every error is one phrase ready to print: "cannot write PATH: REASON".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/palettemap.h"  // ScxFile

// Decimal digits only (no sign, no blanks), at most max.
bool ParseNumber(const std::string& text, unsigned long long max, unsigned long long& value);

// The host's reason for errno, in lower case ("no space left on device").
std::string ErrnoText(int error);

// Creates (or empties) path for writing, with mode 0666 less the umask.
FILE* CreateOutput(const std::string& path, std::string& error);
// Flushes and closes file (standard output is flushed only) and tells
// whether every byte written to it arrived. The file is closed either way.
bool FinishOutput(FILE* file, const std::string& path, std::string& error);

// The whole file at once.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// width x height pixels of red, green and blue, rows top first, as a PNG:
// into a file made by CreateOutput (left open) or into path.
bool WriteRgbPng(FILE* file, const std::string& path, int width, int height, const uint8_t* rgb, std::string& error);
bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb, std::string& error);
