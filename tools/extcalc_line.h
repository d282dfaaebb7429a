// extcalc_line.h - one line of extcalc's input and its answer, apart from the
// program so that it can be tested and fuzzed on its own.
//
//   std::string result, why;
//   if (ExtcalcAnswer("add 0x8p-3 0x8p-3", result, why)) ...;   // result "0x8p-2"
#pragma once

#include <cstddef>
#include <string>

// The longest line extcalc reads; a longer one ends the input with an error.
constexpr size_t ExtcalcMaxLine = 4096;

// "OP A [B]" answered as printf("%La") writes an x87 long double; false with
// the reason (outside text quoted) when the line is not one.
bool ExtcalcAnswer(const std::string& line, std::string& result, std::string& why);
