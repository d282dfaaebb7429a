// safe_text.h - what the fuzz targets of the text readers check of a message:
// no control byte, no byte that is no UTF-8 text, no mark that turns text
// around or hides it (bidi controls, the byte-order mark), and a bounded
// length (a quote shows at most 200 bytes of input, each as up to 6 bytes of
// escape).
#pragma once

#include <string>

#include "tests/fuzz/harness.h"

inline void RequireSafeMessage(const std::string& message, size_t longest) {
    Require(!message.empty(), "an error without a message");
    Require(message.size() <= longest, "a message of " + std::to_string(message.size()) + " bytes");
    for (size_t i = 0; i < message.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(message[i]);
        Require(c >= 0x20 && c != 0x7F, "a control byte in the message: " + std::to_string(c));
        if (c < 0x80) continue;
        // A printable UTF-8 sequence, as EscapeText lets through.
        size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        Require(c >= 0xC2 && c <= 0xF4 && i + n <= message.size(), "a byte that is no UTF-8 text in the message");
        for (size_t k = 1; k < n; k++)
            Require((static_cast<unsigned char>(message[i + k]) & 0xC0) == 0x80, "broken UTF-8 in the message");
        Require(!(c == 0xC2 && static_cast<unsigned char>(message[i + 1]) < 0xA0), "a C1 control in the message");
        const std::string mark = message.substr(i, n);
        for (const char* bidi : {"\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE",
                                 "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9", "\xE2\x80\x8E",
                                 "\xE2\x80\x8F", "\xD8\x9C", "\xEF\xBB\xBF"})
            Require(mark != bidi, "a bidi mark or byte-order mark in the message");
        i += n - 1;
    }
}
