// toolkit.cpp - the tools' shared pieces.
#include "tools/toolkit.h"

#include <cerrno>
#include <cstdio>

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    FILE* file = CreateOutput(path, error);
    if (file == nullptr) return false;
    // A short fwrite need not set errno, so a stale value would otherwise reach the message.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        // The message is built before fclose, which can change errno.
        error = WriteFailure(path, errno);
        std::fclose(file);
        return false;
    }
    return FinishOutput(file, path, error);
}
