// quote.h - bytes from a file, a folder name or a command line as a message
// may show them: the one rule for all outside text.
//
//   error = "bad seed " + Quoted(rest);       // 'x\x1b[2Jy', at most QuoteMax bytes of it
//   error = "cannot read " + ShownName(path);  // a name, escaped, without quotes
//
// Control bytes, DEL and bytes that are no UTF-8 text become \xNN, NUL \0 and
// a backslash \\; the invisible marks that turn text around (the bidi
// controls U+202A..U+202E, U+2066..U+2069, U+200E, U+200F, U+061C) and the
// byte-order mark U+FEFF become \uNNNN. So a message never moves the
// terminal's cursor, rings its bell, turns its line round or stops short. A
// quote escapes the quote inside it (\'); a long text is cut and says how
// long it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most bytes of the text that one quote shows.
constexpr size_t QuoteMax = 200;
// The most bytes of a file or folder name that a message shows.
constexpr size_t NameMax = 4096;

// text escaped, without quotes around it, cut after QuoteMax bytes ("..." then).
std::string EscapeText(std::string_view text);
// 'text' escaped and cut, and "... (N bytes)" after a cut one.
std::string Quoted(std::string_view text);
// A file or folder name escaped by the same rule, cut after NameMax bytes; a
// quote stays as it is, and on Windows a backslash too (its folder separator).
std::string ShownName(std::string_view name);
// 'name' by the rule of ShownName, its quotes escaped.
std::string QuotedName(std::string_view name);
// Every byte of an already written line that the rule would escape escaped
// (a backslash and a quote left as they are): the last guard of each line a
// program writes to the terminal.
std::string SafeLine(std::string_view line);
