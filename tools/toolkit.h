// toolkit.h - what the tools share: numbers on the command line, output files
// checked to their last byte, PNG pictures and the SCX layout. The first
// three come from the platform layer, which the window's program uses too.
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
#include <string>
#include <vector>

#include "platform/cmdline.h"  // ParseNumber, AbsolutePath, ReadTextFile
#include "platform/outfile.h"  // ErrnoText, CreateOutput, FinishOutput
#include "platform/pngfile.h"  // WriteRgbPng
#include "tools/palettemap.h"  // ScxFile

// The whole file at once.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
