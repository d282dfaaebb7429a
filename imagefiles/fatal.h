// fatal.h - the two ways the program stops when something goes wrong.
//
//   uint16_t rc = FileOpen(name, f); CheckIo(rc, PlaceOpenImage);
//   if (bad) FatalError(name + " ist kein 8 Bit BMP", 1);
//
// Neither stop restores the text mode or releases memory.
#pragma once

#include <cstdint>
#include <string>

// The place printed in a run-time error report ("at SSSS:OOOO"). Each failing
// step has its own, so a report tells them apart.
struct ErrorPlace {
    uint16_t segment;
    uint16_t offset;
};

// Writes "Runtime error NNN at SSSS:OOOO.\r\n" to standard output and exits
// with the low 8 bits of code.
[[noreturn]] void RuntimeError(uint16_t code, ErrorPlace place);
// Returns when outcome is 0 (DosOk); otherwise RuntimeError(outcome, place).
void CheckIo(uint16_t outcome, ErrorPlace place);
// Writes message (code page 437, cut at 255 characters) and a line end to the
// console, then exits with code. A failed write becomes a run-time error.
[[noreturn]] void FatalError(const std::string& message, uint16_t code);

// Takes a heap block or stops with run-time error 203 (size 0 gives nullptr).
void* GetMemOrStop(uint32_t size, ErrorPlace place);

// Texts are at most 255 characters; a joined text is cut there.
std::string CutText(std::string text);

// Places of the reports, one per failing step.
namespace place {
constexpr ErrorPlace StoreReal{0x1000, 0x0010};   // a physics value too large for a Real48
constexpr ErrorPlace BackBuffer{0x2000, 0x0020};  // InitScreen: no heap for the back buffer
constexpr ErrorPlace ImageOpen{0x3000, 0x0010};   // LoadImage: open
constexpr ErrorPlace ImageSignature{0x3000, 0x0020};
constexpr ErrorPlace ImageClose{0x3000, 0x0030};
constexpr ErrorPlace ImageBadKindClose{0x3000, 0x0040};
constexpr ErrorPlace ScxSizeSeek{0x3000, 0x0110};  // ReadScx: seek to width and height
constexpr ErrorPlace ScxWidth{0x3000, 0x0112};
constexpr ErrorPlace ScxHeight{0x3000, 0x0114};
constexpr ErrorPlace ScxPixelsSeek{0x3000, 0x0120};
constexpr ErrorPlace ScxPixelsAlloc{0x3000, 0x0130};
constexpr ErrorPlace ScxPixels{0x3000, 0x0140};
constexpr ErrorPlace BmpBitsSeek{0x3000, 0x0210};  // ReadBmp: bits per pixel
constexpr ErrorPlace BmpBits{0x3000, 0x0212};
constexpr ErrorPlace BmpBitsClose{0x3000, 0x0218};
constexpr ErrorPlace BmpSizeSeek{0x3000, 0x0220};  // width and height
constexpr ErrorPlace BmpWidth{0x3000, 0x0222};
constexpr ErrorPlace BmpHeight{0x3000, 0x0224};
constexpr ErrorPlace BmpSizeClose{0x3000, 0x0228};
constexpr ErrorPlace BmpFileSizeSeek{0x3000, 0x0230};
constexpr ErrorPlace BmpFileSize{0x3000, 0x0232};
constexpr ErrorPlace BmpPadding{0x3000, 0x0238};  // division by zero for height 0
constexpr ErrorPlace BmpColoursSeek{0x3000, 0x0240};
constexpr ErrorPlace BmpColours{0x3000, 0x0242};
constexpr ErrorPlace BmpPixelsAlloc{0x3000, 0x0250};
constexpr ErrorPlace BmpRowsSeek{0x3000, 0x0260};
constexpr ErrorPlace BmpRow{0x3000, 0x0270};
constexpr ErrorPlace BmpRowPadding{0x3000, 0x0278};
constexpr ErrorPlace PaletteOpen{0x3100, 0x0010};  // LoadPalette
constexpr ErrorPlace PaletteRead{0x3100, 0x0020};
constexpr ErrorPlace PaletteClose{0x3100, 0x0030};
constexpr ErrorPlace FatalMessage{0x3300, 0x0010};  // FatalError: writing its line
}  // namespace place
