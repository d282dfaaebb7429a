// fatal.cpp - the fatal messages of the picture loader.
#include "imagefiles/fatal.h"

#include "platform/platform.h"

// Puts the cut message on the console, lets ReportRefusedFile add why the file was refused, and
// exits with the low byte of code, so 256 would exit as 0.
void FatalError(const std::string& message, uint16_t code, const char* why) {
    std::string line = CutText(message);
    CheckIo(ConsoleWrite(line.data(), line.size()), place::FatalMessage);
    CheckIo(ConsoleWrite("\r\n", 2), place::FatalMessage);
    ReportRefusedFile(why);
    ExitProgram(uint8_t(code & 0xFF));
}

std::string CutText(std::string text) {
    if (text.size() > 255) text.resize(255);
    return text;
}
