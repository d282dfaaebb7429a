// quote.h - bytes from a file or a command line as a message may show them.
//
//   error = "bad seed " + Quoted(rest);     // 'x\x1b[2Jy', at most QuoteMax bytes of it
//
// Control bytes (and bytes that are no UTF-8 text) become \xNN, NUL \0 and a
// backslash \\, so a message never moves the terminal's cursor, rings its
// bell or stops short; a long text is cut and says how long it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most bytes of the text that one quote shows.
constexpr size_t QuoteMax = 200;

// text escaped, without quotes around it, cut after QuoteMax bytes ("..." then).
std::string EscapeText(std::string_view text);
// 'text' escaped and cut, and "... (N bytes)" after a cut one.
std::string Quoted(std::string_view text);
