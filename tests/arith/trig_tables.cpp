// trig_tables.cpp - writes arith/sincos_tables.h from MPFR. The test
// mpfr_sincos checks the committed header against the same values, so the
// header only needs remaking if the layout of the tables changes:
//   build/tests/trig-tables > arith/sincos_tables.h && clang-format -i arith/sincos_tables.h
#include <cstdio>

#include "tests/arith/trig_reference.h"

// Prints a complete C++ header to standard output: the bits of 2/pi and pi/4, then the sine and
// cosine tables. The numbers come from the reference functions that mpfr_sincos also compares
// against. Each array size is printed from the constant that bounds its loop, so size and list
// agree. The order matters in one place: CosTable uses the TablePoints declared with SinTable.
int main() {
    std::printf(
        "// sincos_tables.h - the constants of sincos.cpp, written by tests/arith/trig_tables.cpp\n"
        "// from MPFR and checked against it by the test mpfr_sincos.\n"
        "#pragma once\n\n#include <cstdint>\n\nnamespace sincos {\n\n");

    std::printf(
        "// The bits of 2/pi after the binary point, 64 to a word, the first word\n"
        "// holding the weights 2^-1 .. 2^-64. Enough for the widest window at the\n"
        "// largest exponent.\nconstexpr int TwoOverPiWords = %d;\nconstexpr uint64_t TwoOverPi[TwoOverPiWords] = {",
        reference::TwoOverPiWords);
    // Word 0 also has i % 4 == 0, so the list starts on a new line and breaks after four words.
    for (int i = 0; i < reference::TwoOverPiWords; i++)
        std::printf("%s0x%016llX,", i % 4 ? " " : "\n    ", (unsigned long long)reference::TwoOverPiWord(i));
    std::printf("\n};\n\n");

    std::printf(
        "// pi/4 after the binary point, truncated, most significant word first.\n"
        "constexpr int PiQuarterWords = %d;\nconstexpr uint64_t PiQuarter[PiQuarterWords] = {",
        reference::PiQuarterWords);
    for (int i = 0; i < reference::PiQuarterWords; i++)
        std::printf("%s0x%016llX,", i % 4 ? " " : "\n    ", (unsigned long long)reference::PiQuarterWord(i));
    std::printf("\n};\n\n");

    std::printf(
        "// sin(i/64) and cos(i/64) * 2^128, rounded to nearest, as {high, low}\n"
        "// words; entry 0 of the cosines (1) is not used.\n"
        "constexpr int TablePoints = %d;\nconstexpr uint64_t SinTable[TablePoints][2] = {",
        reference::TablePoints);
    // The last point, 50/64 = 0.78125, is the last multiple of 1/64 below pi/4 = 0.7853...
    for (int i = 0; i < reference::TablePoints; i++) {
        uint64_t w[2];
        reference::TableEntry(i, false, w);
        std::printf("\n    {0x%016llX, 0x%016llX},", (unsigned long long)w[0], (unsigned long long)w[1]);
    }
    std::printf("\n};\nconstexpr uint64_t CosTable[TablePoints][2] = {");
    for (int i = 0; i < reference::TablePoints; i++) {
        uint64_t w[2];
        // For i = 0 the value is 2^128, one bit too wide for two words, so the entry comes out as
        // {0, 0}.
        reference::TableEntry(i, true, w);
        std::printf("\n    {0x%016llX, 0x%016llX},", (unsigned long long)w[0], (unsigned long long)w[1]);
    }
    std::printf("\n};\n\n}  // namespace sincos\n");
    return 0;
}
