// consolelines.cpp - output for a console in whole lines (consolelines.h).
#include "files/consolelines.h"

// Where the last character of text starts, when it lacks bytes: the length
// of text without that cut character; text's length when none is cut.
static size_t WholeCharacters(std::string_view text) {
    // A character is at most 4 bytes: look back over at most 3 continuations.
    size_t start = text.size();
    for (size_t back = 0; back < 4 && start > 0; back++) {
        const unsigned char c = static_cast<unsigned char>(text[start - 1]);
        if ((c & 0xC0) != 0x80) {
            // A lead byte (or a plain one): the bytes it needs.
            const size_t need = c < 0x80             ? 1
                                : (c & 0xE0) == 0xC0 ? 2
                                : (c & 0xF0) == 0xE0 ? 3
                                : (c & 0xF8) == 0xF0 ? 4
                                                     : 1;
            return text.size() - (start - 1) >= need ? text.size() : start - 1;
        }
        start--;
    }
    // Only continuation bytes: not UTF-8, nothing to wait for.
    return text.size();
}

size_t ConsoleChunk(std::string_view pending, bool atEnd) {
    if (atEnd) return pending.size();
    const size_t newline = pending.rfind('\n');
    if (newline != std::string_view::npos) return newline + 1;
    return pending.size() < ConsoleLineMax ? 0 : WholeCharacters(pending);
}

std::string WithoutColumns(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t start = line.find_first_not_of(' ');
        if (start >= 2 && start != std::string_view::npos) {
            line.remove_prefix(start);
            const size_t gap = line.find("  ");
            const size_t next = gap == std::string_view::npos ? gap : line.find_first_not_of(' ', gap);
            if (next != std::string_view::npos) {
                out.append(line.substr(0, gap)).append(": ");
                line.remove_prefix(next);
            }
        }
        out.append(line);
        if (end != std::string_view::npos) out += '\n';
    }
    return out;
}
