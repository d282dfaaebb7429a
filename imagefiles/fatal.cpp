// fatal.cpp - run-time error reports and fatal messages.
#include "imagefiles/fatal.h"

#include <cstdio>

#include "platform/platform.h"

void RuntimeError(uint16_t code, ErrorPlace place) {
    char report[64];
    int n = std::snprintf(report, sizeof report, "Runtime error %03u at %04X:%04X.\r\n", unsigned(code & 0xFF),
                          unsigned(place.segment), unsigned(place.offset));
    StdoutWrite(report, size_t(n));
    ReportFileFault(code);
    ExitProgram(uint8_t(code & 0xFF));
}

void CheckIo(uint16_t outcome, ErrorPlace place) {
    if (outcome != DosOk) RuntimeError(outcome, place);
}

void FatalError(const std::string& message, uint16_t code) {
    std::string line = CutText(message);
    CheckIo(ConsoleWrite(line.data(), line.size()), place::FatalMessage);
    CheckIo(ConsoleWrite("\r\n", 2), place::FatalMessage);
    ExitProgram(uint8_t(code & 0xFF));
}

void* GetMemOrStop(uint32_t size, ErrorPlace place) {
    if (size == 0) return nullptr;
    void* block = AllocMemory(size);
    if (block == nullptr) RuntimeError(203, place);
    return block;
}

std::string CutText(std::string text) {
    if (text.size() > 255) text.resize(255);
    return text;
}
