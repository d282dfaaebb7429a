// consolelines.h - what of a program's output a console is given at once,
// and how a message box shows what was meant for a console.
//
// A console shows each write on its own: the bytes of one UTF-8 character
// split over two writes show as two wrong characters. Output bound for a
// console is gathered and handed on in whole lines (on Windows, through
// host/windows.cpp):
//
//   pending += bytes_read;
//   size_t n = ConsoleChunk(pending, atEnd);
//   Show(pending.substr(0, n)); pending.erase(0, n);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A line longer than this is handed on in pieces, each ending on a whole
// character, so that no line is held back without end.
constexpr size_t ConsoleLineMax = 4096;

// How many bytes from the start of pending to show now: up to its last line
// end; with none in ConsoleLineMax bytes or more, all but a character cut at
// its end; at the end of the output, all of it.
size_t ConsoleChunk(std::string_view pending, bool atEnd);

// Text laid out in columns for a console (--help: "  --data DIR    the
// folder ..."), as a message box with its proportional font shows it well:
// an indented line's columns joined by ": ", its indentation dropped.
std::string WithoutColumns(std::string_view text);
