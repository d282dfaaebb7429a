// fatal.h - the stop for a data file that the loader rejects, and the places
// of the loaders' run-time errors (the stops themselves: platform/runtime.h).
//
//   CheckIo(FileOpen(name, f), place::ImageOpen);
//   if (bad) FatalError(name + " ist kein 8 Bit BMP", 1, "not an 8-bit BMP");
//
// Neither stop restores the text mode or releases memory.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime.h"

// Writes message (code page 437, cut at 255 characters) and a line end to the
// console, then the host's line on the file just read (ReportRefusedFile,
// with why in plain words), then exits with code. A failed write becomes a
// run-time error.
[[noreturn]] void FatalError(const std::string& message, uint16_t code, const char* why);

// Texts are at most 255 characters; a joined text is cut there.
std::string CutText(std::string text);

// Places of the loaders' reports, one per failing step.
namespace place {
constexpr ErrorPlace ImageOpen{0x3000, 0x0010};  // LoadImage: open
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
