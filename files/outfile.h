// outfile.h - output files checked to their last close, and the host's
// reason when one fails.
//
//   std::string error;
//   FILE* file = CreateOutput("run.jsonl", error);          // mode 0666 less the umask
//   if (!file) Fail(error);
//   ... std::fwrite(...) ...
//   if (!FinishOutput(file, "run.jsonl", error)) Fail(error);
//
// Every error is one phrase ready to print: "cannot write PATH: REASON".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/hostfile.h"  // ErrnoText

// "cannot write PATH: REASON", with "write error" when errno is 0.
std::string WriteFailure(const std::string& path, int error);

// Creates (or empties) path for writing, with mode 0666 less the umask; "-"
// is the standard output, made binary.
FILE* CreateOutput(const std::string& path, std::string& error);
// Flushes and closes file (standard output is flushed only) and tells
// whether every byte written to it arrived. The file is closed either way.
bool FinishOutput(FILE* file, const std::string& path, std::string& error);

// The whole file at once, checked as above.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Little-endian words and longs appended to a file's bytes (BMP, ICO).
inline void PutWord(std::vector<uint8_t>& bytes, uint32_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
}
inline void PutLong(std::vector<uint8_t>& bytes, uint32_t v) {
    PutWord(bytes, v & 0xFFFF);
    PutWord(bytes, v >> 16);
}
