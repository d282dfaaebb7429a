// tracefile.h - the trace of a run: the game's state after every frame shown,
// one line each, the same bytes on every system.
//
//   std::string error;
//   if (!TraceOpen("run.jsonl", error)) Refuse(error);   // "-": standard output
//   if (!TraceFrame(frame, error)) OutputFailed(error);  // after each frame shown
//   if (!TraceClose(error)) OutputFailed(error);         // as the process ends
// After a failure, TraceAbandon closes what is still open. The file is
// written as files/outfile.h writes: an old trace stays until the new one is
// whole, and also when no frame was shown.
#pragma once

#include <cstdint>
#include <string>

bool TraceOpen(const std::string& path, std::string& error);
// True when there is no trace.
bool TraceFrame(uint32_t frame, std::string& error);
bool TraceClose(std::string& error);
void TraceAbandon();
