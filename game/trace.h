// trace.h - one line of JSON with the whole game state after a frame: angle,
// power, the aiming values and every particle. splash-headless, splash and
// the node runner write the same lines, so that two runs can be compared
// byte for byte.
//
//   char line[TraceLineMax];
//   size_t n = WriteTraceLine(line, frame);   // no line end
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "arith/real48.h"

// A line is under 3,000 bytes: 107 numbers of 24 characters at most.
constexpr size_t TraceLineMax = 4096;

// Writes frame's line, without the line end, into line (TraceLineMax bytes);
// returns its length.
size_t WriteTraceLine(char* line, uint32_t frame);

// The shortest decimal that reads back as the same double as r, as the
// trace writes every real; returns its length (at most 31 characters).
size_t WriteShortestReal(char* out, Real48 r);
std::string ShortestReal(Real48 r);

// The trace line of the game state now, without the line end.
std::string TraceLine(uint32_t frame);
