// lines.h - a text read line by line within stated limits, from a stream:
// nothing is read whole first, so an endless or huge input ends with an
// error as soon as it passes a limit.
//
//   LineReader in;
//   if (!OpenLines(in, path, {1024, 16 << 20}, error)) ...;   // folders refused
//   std::string line;
//   while (NextLine(in, line, error)) ...;          // in.number: the line's number
//   if (!error.empty()) ...;                        // a limit or a read failed
//   CloseLines(in);
//
// A line is what comes before "\n" (a "\r" before it is dropped); the last one
// needs no line end. A UTF-8 byte-order mark before the first line is
// dropped (Notepad's "UTF-8 with BOM"); UTF-16 text is refused by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct LineLimits {
    size_t line;   // bytes a line may hold, its line end not counted
    size_t total;  // bytes the whole text may hold (0: no limit)
};

struct LineReader {
    int fd;
    bool owned;        // opened here: CloseLines closes it
    std::string name;  // for messages, as given
    LineLimits limits;
    uint64_t total;  // bytes taken so far
    long number;     // the number of the last line returned, from 1
    char buffer[65536];
    size_t at, end;
    bool ended;
    const char* memory;  // the bytes still to come of a text in memory (fd -1)
    size_t memoryLeft;
    bool unended;  // the line last returned is the text's last, without its line end
};

// Opens path ("-": standard input) for reading. False with a message for a
// file that cannot be opened and for a folder.
bool OpenLines(LineReader& r, const std::string& path, LineLimits limits, std::string& error);
// Reads from fd, which stays open (standard input).
void StartLines(LineReader& r, int fd, const std::string& name, LineLimits limits);
// Reads the size bytes at text (which must stay until the end) the same
// way, line by line and within the limits, byte for byte as from a file.
void StartLinesInMemory(LineReader& r, const char* text, size_t size, const std::string& name, LineLimits limits);
// The next line. False at the end of the text (error empty) or when a limit
// was passed or a read failed (error says which, naming the file and line).
bool NextLine(LineReader& r, std::string& line, std::string& error);
void CloseLines(LineReader& r);
// The first line's check of the rule above, for a text read otherwise: false
// with "NAME is UTF-16 text: ..." (name as shown), else the mark dropped.
bool FirstLineIsUtf8(std::string& line, const std::string& name, std::string& error);
