// quote.cpp - outside bytes made safe for a message (quote.h).
#include "files/quote.h"

#include <cstdint>

// The length of a UTF-8 sequence of a printable character at text[i], or 0.
static size_t PrintableUtf8(std::string_view text, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    uint32_t code = c & (0x7F >> length);
    for (size_t k = 1; k < length; k++) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates, C1 controls and beyond Unicode are no text.
    const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF || code < 0xA0) return 0;
    return length;
}

std::string EscapeText(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    const bool cut = text.size() > QuoteMax;
    if (cut) text = text.substr(0, QuoteMax);
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
            i++;
        } else if (c == '\\') {
            out += "\\\\";
            i++;
        } else if (c == 0) {
            out += "\\0";
            i++;
        } else if (const size_t n = c >= 0x80 ? PrintableUtf8(text, i) : 0; n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            i++;
        }
    }
    if (cut) out += "...";
    return out;
}

std::string Quoted(std::string_view text) {
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) of "'" + text.
    std::string out(1, '\'');
    out += EscapeText(text);
    out += '\'';
    if (text.size() > QuoteMax) {
        out += " (";
        out += std::to_string(text.size());
        out += " bytes)";
    }
    return out;
}
