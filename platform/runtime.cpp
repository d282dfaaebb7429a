// runtime.cpp - run-time error reports and the allocation stop.
#include "platform/runtime.h"

#include <cstdio>

#include "platform/platform.h"

void RuntimeError(uint16_t code, ErrorPlace place) {
    char report[64];
    // The masked code has at most three digits, so the report is always 33 characters and n stays
    // within the buffer.
    int n = std::snprintf(report, sizeof report, "Runtime error %03u at %04X:%04X.\r\n", unsigned(code & 0xFF),
                          unsigned(place.segment), unsigned(place.offset));
    StdoutWrite(report, size_t(n));
    // Takes the whole code, unmasked, and has to come before ExitProgram, which ends the process.
    ReportFileFault(code);
    ExitProgram(uint8_t(code & 0xFF));
}

void CheckIo(uint16_t outcome, ErrorPlace place) {
    if (outcome != DosOk) RuntimeError(outcome, place);
}

void* GetMemOrStop(uint32_t size, ErrorPlace place) {
    if (size == 0) return nullptr;
    void* block = AllocMemory(size);
    // RuntimeError does not return, so callers get nullptr only for size 0.
    if (block == nullptr) RuntimeError(203, place);
    return block;
}
