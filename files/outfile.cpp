// outfile.cpp - checked output files (outfile.h).
#include "files/outfile.h"

#include <cerrno>
#include <cstring>

#include "files/quote.h"

std::string WriteFailure(const std::string& path, int error) {
    return "cannot write " + ShownName(path) + ": " + (error != 0 ? ErrnoText(error) : std::string("write error"));
}

FILE* CreateOutput(const std::string& path, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) error = WriteFailure(path, errno);
    return file;
}

bool FinishOutput(FILE* file, const std::string& path, std::string& error) {
    errno = 0;
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    int why = errno;
    if (file != stdout && std::fclose(file) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (!ok) error = WriteFailure(path, why);
    return ok;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    FILE* file = CreateOutput(path, error);
    if (file == nullptr) return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        error = WriteFailure(path, errno);
        std::fclose(file);
        return false;
    }
    return FinishOutput(file, path, error);
}
