// outfile.cpp - checked output files (outfile.h).
#include "platform/outfile.h"

#include <cerrno>
#include <cstring>

std::string ErrnoText(int error) {
    std::string text = std::strerror(error);
    // Only a capital not followed by another is lowered: "No space" becomes "no space", while
    // "EOF" keeps its capitals.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] < 'A' || text[1] > 'Z'))
        text[0] = char(text[0] + 32);  // "No space ..." but not "EOF ..."
    return text;
}

std::string WriteFailure(const std::string& path, int error) {
    return "cannot write " + path + ": " + (error != 0 ? ErrnoText(error) : std::string("write error"));
}

FILE* CreateOutput(const std::string& path, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) error = WriteFailure(path, errno);
    return file;
}

bool FinishOutput(FILE* file, const std::string& path, std::string& error) {
    // Cleared so that a stale errno isn't reported: if only ferror shows an earlier failed write,
    // why can stay 0 and the message says "write error".
    errno = 0;
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    int why = errno;
    // The close comes before the test of ok, so a file other than stdout is closed even after a
    // failed flush, and the first failure's reason is kept.
    if (file != stdout && std::fclose(file) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (!ok) error = WriteFailure(path, why);
    return ok;
}
