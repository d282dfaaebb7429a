// fuzz_palette.cpp - LoadPalette on any bytes at all.
//
// A file of 768 bytes or more fills the palette with its first 768 bytes; a
// shorter one puts what it has at the start of the palette and stops the
// program with run-time error 100, its file left open.
#include <cstdint>
#include <cstring>
#include <string>

#include "imagefiles/palette.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "tests/fuzz/harness.h"

constexpr uint16_t PaletteSegment = 0x3100;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    HarnessStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteInput("gfx2.pal", data, size);
    uint8_t before[sizeof Palette];
    for (size_t i = 0; i < sizeof Palette; i++) Palette[i] = before[i] = uint8_t(i * 29 + 3);
    const uint32_t colourWrites = Vga.colourWrites;

    const auto [stopped, status, said, filesLeft] = RunLoader(LoadPalette, path);

    const size_t got = size < sizeof Palette ? size : sizeof Palette;
    Require(std::memcmp(Palette, data, got) == 0, "the palette does not hold the file's bytes");
    Require(std::memcmp(Palette + got, before + got, sizeof Palette - got) == 0, "bytes beyond the file changed");
    Require(Vga.colourWrites == colourWrites, "LoadPalette sent colours to the display");
    Require(said.err.empty(), "the palette loader wrote to the console");
    if (size >= sizeof Palette) {
        Require(!stopped, "a palette of " + std::to_string(size) + " bytes stopped with " + std::to_string(status));
        Require(said.out.empty(), "a load that worked wrote something");
        Require(filesLeft == 0, "a load that worked left its file open");
    } else {
        Require(stopped && status == DosReadPastEnd, "a short palette must stop with 100");
        Require(IsReport(said.out, status, PaletteSegment), "wrong report: '" + said.out + "'");
        Require(filesLeft == 1, "a run-time error must leave the file open as it was");
    }
    Require(HeapInUse() == 0, "the palette loader took heap");
    return 0;
}
