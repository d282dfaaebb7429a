// quote.cpp - outside bytes made safe for a message (quote.h).
#include "files/quote.h"

#include <cstdint>

static const char Hex[] = "0123456789abcdef";

// The length of a UTF-8 sequence at text[i] and its code point, or 0.
static size_t Utf8At(std::string_view text, size_t i, uint32_t& code) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    code = c & (0x7F >> length);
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

// The marks that reorder or hide text on a terminal that knows bidi.
static bool Invisible(uint32_t code) {
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0x200E ||
           code == 0x200F || code == 0x061C || code == 0xFEFF;
}

struct EscapeRule {
    bool backslash;  // a backslash becomes \\ .
    bool quote;      // a quote becomes \' .
};

static std::string Escape(std::string_view text, EscapeRule rule) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = 0;
        if (c == '\\' || c == '\'') {
            if ((c == '\\' && rule.backslash) || (c == '\'' && rule.quote)) out += '\\';
            out += char(c);
            i++;
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            i++;
        } else if (c == 0) {
            out += "\\0";
            i++;
        } else if (const size_t n = c >= 0x80 ? Utf8At(text, i, code) : 0; n > 0) {
            if (Invisible(code)) {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4) out += Hex[code >> shift & 15];
            } else {
                out.append(text.substr(i, n));
            }
            i += n;
        } else {
            out += "\\x";
            out += Hex[c >> 4];
            out += Hex[c & 15];
            i++;
        }
    }
    return out;
}

std::string EscapeText(std::string_view text) {
    const bool cut = text.size() > QuoteMax;
    std::string out = Escape(cut ? text.substr(0, QuoteMax) : text, {true, true});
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

// A backslash is Windows' folder separator: there it stays as it is.
#ifdef _WIN32
constexpr bool NameBackslash = false;
#else
constexpr bool NameBackslash = true;
#endif

static std::string Name(std::string_view name, bool quote) {
    const bool cut = name.size() > NameMax;
    std::string out = Escape(cut ? name.substr(0, NameMax) : name, {NameBackslash, quote});
    if (cut) out += "...";
    return out;
}

std::string ShownName(std::string_view name) { return Name(name, false); }

std::string QuotedName(std::string_view name) {
    std::string out(1, '\'');
    out += Name(name, true);
    out += '\'';
    return out;
}

std::string SafeLine(std::string_view line) { return Escape(line, {false, false}); }
