// trace.h - one line of text with the whole game state after a frame: angle,
// power, the aiming values and every particle. splash-headless and splash
// write the same lines, so that two runs can be compared byte for byte.
//
//   char line[TraceLineMax];
//   size_t n = WriteTraceLine(line, frame);   // no line end
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A line is under 3,000 bytes: 107 numbers of 24 characters at most.
constexpr size_t TraceLineMax = 4096;

// Writes the line of the game state now, without the line end; its length.
size_t WriteTraceLine(char* line, uint32_t frame);
// The same as a string.
std::string TraceLine(uint32_t frame);
