// trace.h - one line of JSON per frame: the game state that the traces of
// splash-headless hold, for the recorder of every build.
#pragma once

#include <cstddef>
#include <cstdint>

// A line is under 3,000 bytes: 107 numbers of 24 characters at most.
constexpr size_t TraceLineMax = 4096;

// Writes frame's line, without the line end, into line (TraceLineMax bytes);
// returns its length.
size_t WriteTraceLine(char* line, uint32_t frame);
