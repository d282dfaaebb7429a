// outfile.h - output files that never destroy an old one, checked to their
// last close, and the host's reason when one fails.
//
//   std::string error;
//   OutputFile out{};
//   if (!OutputOpen(out, "run.jsonl", error)) Refuse(error);   // run.jsonl.PID.tmp beside it
//   ... std::fwrite(..., out.file) ...
//   if (!OutputCommit(out, error)) Fail(error);                  // renamed over run.jsonl
//   OutputDiscard(out);                                          // or: run.jsonl stays as it was
//
// The bytes go to a temporary file beside the target, NAME.PID.tmp (PID the
// writer's process id, -2, -3, ... added should that be taken), made with
// mode 0666 less the umask, or the old file's mode; OutputCommit flushes it,
// syncs it to the disk and renames it over the target, so that the target is
// always either the old file or the whole new one. A temporary that was
// neither committed nor discarded is removed as the process exits (a killed
// process leaves it: it holds what had been written, and nothing removes it
// but the user). Only a regular file, or a missing one, is replaced: "-"
// (standard output), /dev/stdout and the like, a device or a FIFO is written
// in place, and a link is followed to the file it names. A writer whose
// unfinished file has a name of its own (a journal's NAME.part) takes the
// same calls through OutputOpenAs.
//
// CreateOutput and FinishOutput write in place, for files made in place on
// purpose. Every error is one phrase ready to print: "cannot write PATH: REASON".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/hostfile.h"  // ErrnoText

// "cannot write PATH: REASON", with "write error" when errno is 0.
std::string WriteFailure(const std::string& path, int error);

struct OutputFile {
    std::string path;       // as named, for the messages
    std::string target;     // what the rename replaces: path, or the file a link names
    std::string temporary;  // where the bytes go until committed; "" when written in place
    FILE* file;             // null when closed
    bool noSync;            // commit without waiting for the disk (a folder of many frames)
};

// Opens out for path: false with the message when the temporary (or, in
// place, the file itself) cannot be made. Opening it is the check that the
// output can be written at all.
bool OutputOpen(OutputFile& out, const std::string& path, std::string& error);
// The same with the temporary's name given (made, or emptied when there).
bool OutputOpenAs(OutputFile& out, const std::string& path, const std::string& temporary, std::string& error);
// Closes out, every byte checked, and puts it in place of its target; on
// failure the temporary is removed and the target left as it was.
bool OutputCommit(OutputFile& out, std::string& error);
// Closes out without a word; the target stays as it was (in place, it keeps
// what was written).
void OutputDiscard(OutputFile& out);
// Whether out is written in place (standard output, a device, a FIFO).
inline bool OutputInPlace(const OutputFile& out) { return out.file && out.temporary.empty(); }
// Where OutputOpen would put path's bytes: target is path, or the file a link
// names; false when path is written in place (standard output, a device, a
// FIFO, a folder, a link to nowhere, which its open creates).
bool OutputTarget(const std::string& path, std::string& target);

// The whole file at once, through a temporary as above.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Creates (or empties) path for writing in place, with mode 0666 less the
// umask; "-" is the standard output, made binary.
FILE* CreateOutput(const std::string& path, std::string& error);
// Flushes and closes file (standard output is flushed only) and tells
// whether every byte written to it arrived. The file is closed either way.
bool FinishOutput(FILE* file, const std::string& path, std::string& error);

// Little-endian words and longs appended to a file's bytes (BMP, ICO).
inline void PutWord(std::vector<uint8_t>& bytes, uint32_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
}
inline void PutLong(std::vector<uint8_t>& bytes, uint32_t v) {
    PutWord(bytes, v & 0xFFFF);
    PutWord(bytes, v >> 16);
}
