// loadimage.cpp - the SCX and BMP readers.
#include "imagefiles/loadimage.h"

#include "imagefiles/fatal.h"
#include "platform/platform.h"
#include "screen/display.h"

// Work area of ReadBmp: the colour table of the last BMP read into slot 0,
// 256 entries of blue, green, red and a spare byte.
static uint8_t BmpColourTable[1024];

// Offsets of the fields that the readers use.
constexpr uint32_t ScxSizeOffset = 4;
constexpr uint32_t ScxPixelsOffset = 778;
constexpr uint32_t BmpFileSizeOffset = 2;
constexpr uint32_t BmpWidthOffset = 18;
constexpr uint32_t BmpBitsOffset = 28;
constexpr uint32_t BmpColoursOffset = 54;
constexpr uint32_t BmpRowsOffset = 1078;

// The widest and highest BMP accepted; the row buffer holds one row.
constexpr uint16_t BmpMaxWidth = 320;
constexpr uint16_t BmpMaxHeight = 200;

static uint16_t Word(const uint8_t* b) { return uint16_t(b[0] | b[1] << 8); }

static uint32_t Long(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The readers behind LoadImage. file is open just after the two signature
// bytes; each fills slot ImageTable.count and then raises the count, and
// leaves the file open for LoadImage to close.
static void ReadScx(DosFile& file, const std::string&) {
    ImageSlot& slot = ImageTable.slots[ImageTable.count];
    uint8_t field[2];
    CheckIo(FileSeek(file, ScxSizeOffset), place::ScxSizeSeek);
    CheckIo(FileRead(file, field, 2), place::ScxWidth);
    slot.width = Word(field);
    CheckIo(FileRead(file, field, 2), place::ScxHeight);
    slot.height = Word(field);
    CheckIo(FileSeek(file, ScxPixelsOffset), place::ScxPixelsSeek);
    // The whole picture is held, also beyond 65,535 bytes, so that drawing
    // never reads past the block; the heap's limit decides what fits.
    uint32_t size = uint32_t(slot.width) * slot.height;
    slot.pixels = static_cast<uint8_t*>(GetMemOrStop(size, place::ScxPixelsAlloc));
    CheckIo(FileRead(file, slot.pixels, size), place::ScxPixels);
    ImageTable.count++;
}

static void ReadBmp(DosFile& file, const std::string& name) {
    ImageSlot& slot = ImageTable.slots[ImageTable.count];
    uint8_t field[4];
    CheckIo(FileSeek(file, BmpBitsOffset), place::BmpBitsSeek);
    CheckIo(FileRead(file, field, 2), place::BmpBits);
    if (Word(field) != 8) {
        CheckIo(FileClose(file), place::BmpBitsClose);
        FatalError(name + " ist kein 8 Bit BMP", 1, "not an 8-bit BMP");
    }

    CheckIo(FileSeek(file, BmpWidthOffset), place::BmpSizeSeek);
    CheckIo(FileRead(file, field, 4), place::BmpWidth);
    slot.width = Word(field);
    CheckIo(FileRead(file, field, 4), place::BmpHeight);
    slot.height = Word(field);
    if (slot.width > BmpMaxWidth || slot.height > BmpMaxHeight) {
        CheckIo(FileClose(file), place::BmpSizeClose);
        FatalError(name +
                       " hat zu gro\xE1"
                       "e Ausma\xE1"
                       "e",
                   1, "a BMP larger than 320 x 200");  // "große Ausmaße" in code page 437
    }
    const uint16_t width = slot.width, height = slot.height;

    // The padding at the end of each row, from the size that the header
    // claims: truncated toward zero, so a slightly short size still gives 0.
    CheckIo(FileSeek(file, BmpFileSizeOffset), place::BmpFileSizeSeek);
    CheckIo(FileRead(file, field, 4), place::BmpFileSize);
    if (height == 0) RuntimeError(200, place::BmpPadding);
    const int32_t stored = int32_t(Long(field));
    const int32_t rest = int32_t(uint32_t(stored) - 1078u - uint32_t(width) * height);  // wraps as 32-bit
    const uint16_t padding = uint16_t(rest / int32_t(height));

    if (ImageTable.count == 0) {
        CheckIo(FileSeek(file, BmpColoursOffset), place::BmpColoursSeek);
        CheckIo(FileRead(file, BmpColourTable, sizeof BmpColourTable), place::BmpColours);
        for (int e = 0; e < 256; e++) {
            Palette[e * 3] = BmpColourTable[e * 4 + 2] >> 2;
            Palette[e * 3 + 1] = BmpColourTable[e * 4 + 1] >> 2;
            Palette[e * 3 + 2] = BmpColourTable[e * 4] >> 2;
        }
        SetPalette();
    }

    slot.pixels = static_cast<uint8_t*>(GetMemOrStop(uint32_t(width) * height, place::BmpPixelsAlloc));
    CheckIo(FileSeek(file, BmpRowsOffset), place::BmpRowsSeek);
    uint8_t row[BmpMaxWidth];
    for (uint16_t r = 0; r < height; r++) {
        CheckIo(FileRead(file, row, width), place::BmpRow);
        uint8_t* target = slot.pixels + uint32_t(width) * (height - 1 - r);  // the file's first row is the bottom one
        for (uint16_t x = 0; x < width; x++) target[x] = row[x];
        // Padding is only skipped; a large one goes through the row buffer in pieces.
        for (uint32_t left = padding; left > 0;) {
            uint32_t piece = left < sizeof row ? left : sizeof row;
            CheckIo(FileRead(file, row, piece), place::BmpRowPadding);
            left -= piece;
        }
    }
    ImageTable.count++;
}

void LoadImage(const std::string& name) {
    std::string fileName = CutText(name);
    DosFile file{-1};
    CheckIo(FileOpen(fileName.c_str(), file), place::ImageOpen);
    uint8_t signature[2];
    CheckIo(FileRead(file, signature, 2), place::ImageSignature);
    if (signature[0] == 'R' && signature[1] == 'I') {
        ReadScx(file, fileName);
    } else if (signature[0] == 'B' && signature[1] == 'M') {
        ReadBmp(file, fileName);
    } else {
        CheckIo(FileClose(file), place::ImageBadKindClose);
        FatalError("ERROR: " + fileName + " is not a .bmp or .scx File", 1, "neither a BMP nor an SCX picture");
    }
    CheckIo(FileClose(file), place::ImageClose);
}
