// runtime.h - the run-time stops that every layer may take: a failed file
// operation, a heap that cannot give a block, a result the program cannot hold.
//
//   uint16_t rc = FileOpen(name, f); CheckIo(rc, place::ImageOpen);
//   uint8_t* b = static_cast<uint8_t*>(GetMemOrStop(64000, place::BackBuffer));
//
// Each layer declares the places of its own stops beside its code. Neither
// stop restores the text mode or releases memory.
#pragma once

#include <cstdint>

// The place printed in a run-time error report ("at SSSS:OOOO"). Each failing
// step has its own, so a report tells them apart.
struct ErrorPlace {
    uint16_t segment;
    uint16_t offset;
};

// Writes "Runtime error NNN at SSSS:OOOO.\r\n" to standard output and exits
// with the low 8 bits of code.
[[noreturn]] void RuntimeError(uint16_t code, ErrorPlace place);
// Returns when outcome is 0 (DosOk); otherwise RuntimeError(outcome, place).
void CheckIo(uint16_t outcome, ErrorPlace place);
// Takes a heap block or stops with run-time error 203 (size 0 gives nullptr).
void* GetMemOrStop(uint32_t size, ErrorPlace place);
