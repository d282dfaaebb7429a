// fuzz_loadimage.cpp - LoadImage on any bytes at all.
//
// The first byte of an input picks the slot the picture goes into (0, which
// reads a BMP's colour table, 1, which does not, or 255, after which the count
// wraps); the rest is the file. Each input is checked against what the file's
// bytes say must happen: the picture loads whole into that slot, or the
// program stops with the message or report and exit code for the fault, the
// count unchanged. Then everything the load took is given back.
#include <cstdint>
#include <cstring>
#include <string>

#include "imagefiles/loadimage.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "tests/fuzz/harness.h"

constexpr uint8_t TargetSlots[3] = {0, 1, 255};
constexpr uint16_t ImageSegment = 0x3000;  // the places of the picture loader's reports

// What a file must lead to. status 0: it loads.
struct Outcome {
    uint8_t status;
    std::string message;  // the FatalError text for status 1
    uint32_t width, height;
    uint32_t rowStart, rowStride;  // where the file's first row is and how far apart rows are
    bool bottomUp;
    bool readsColours;  // a BMP whose colour table replaces the palette
};

static uint32_t Word(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8; }

static uint32_t Long(const uint8_t* b) { return Word(b) | Word(b + 2) << 16; }

static Outcome Stop(uint8_t status, std::string message = "") {
    return {status, std::move(message), 0, 0, 0, 0, false, false};
}

static Outcome Expect(const uint8_t* f, size_t n, uint8_t slot, const std::string& name) {
    if (n < 2) return Stop(DosReadPastEnd);
    if (f[0] == 'R' && f[1] == 'I') {
        if (n < 8) return Stop(DosReadPastEnd);
        const uint32_t w = Word(f + 4), h = Word(f + 6), size = w * h;
        if (size > HeapSize) return Stop(203);
        if (size > 0 && n < 778 + uint64_t(size)) return Stop(DosReadPastEnd);
        return {0, "", w, h, 778, w, false, false};
    }
    if (f[0] == 'B' && f[1] == 'M') {
        if (n < 30) return Stop(DosReadPastEnd);
        if (Word(f + 28) != 8) return Stop(1, name + " ist kein 8 Bit BMP");
        const uint32_t w = Word(f + 18), h = Word(f + 22);
        if (w > 320 || h > 200)
            return Stop(1, name +
                               " hat zu gro\xE1"
                               "e Ausma\xE1"
                               "e");
        if (h == 0) return Stop(200);
        const int32_t rest = int32_t(Long(f + 2) - 1078u - w * h);
        const uint32_t padding = uint16_t(rest / int32_t(h));
        const bool colours = slot == 0;
        if (colours && n < 1078) return Stop(DosReadPastEnd);
        const uint64_t rows = uint64_t(h) * (w + padding);
        if (rows > 0 && n < 1078 + rows) return Stop(DosReadPastEnd);
        return {0, "", w, h, 1078, w + padding, true, colours};
    }
    return Stop(1, "ERROR: " + name + " is not a .bmp or .scx File");
}

static void CheckLoaded(const Outcome& want, const uint8_t* f, uint8_t slot, const uint8_t* paletteBefore) {
    const ImageSlot& s = ImageTable.slots[slot];
    Require(ImageTable.count == uint8_t(slot + 1), "a load that returned did not raise the count by one");
    Require(s.width == want.width && s.height == want.height, "the slot has the wrong size");
    const uint32_t size = want.width * want.height;
    Require((s.pixels == nullptr) == (size == 0), "a picture has a block exactly when it has pixels");
    Require(HeapInUse() == size, "the block does not have the picture's size");
    for (uint32_t y = 0; size != 0 && y < want.height; y++) {
        const uint32_t fileRow = want.bottomUp ? want.height - 1 - y : y;
        const uint8_t* from = f + want.rowStart + uint64_t(fileRow) * want.rowStride;
        Require(std::memcmp(s.pixels + uint64_t(y) * want.width, from, want.width) == 0,
                "row " + std::to_string(y) + " differs from the file");
    }
    if (want.readsColours) {
        for (int e = 0; e < 256; e++) {
            const uint8_t* entry = f + 54 + 4 * e;
            Require(Palette[3 * e] == entry[2] >> 2 && Palette[3 * e + 1] == entry[1] >> 2 &&
                        Palette[3 * e + 2] == entry[0] >> 2,
                    "colour " + std::to_string(e) + " is not the file's");
        }
        Require(std::memcmp(Vga.colourTable, Palette, sizeof Palette) == 0, "the colours did not reach the display");
    } else {
        Require(std::memcmp(Palette, paletteBefore, sizeof Palette) == 0,
                "a picture not in slot 0 changed the palette");
    }
}

static void CheckStopped(const Outcome& want, uint8_t status, const CapturedOutput& said, uint8_t slot, int filesLeft,
                         const uint8_t* paletteBefore) {
    Require(status == want.status,
            "stopped with " + std::to_string(status) + ", the file asks for " + std::to_string(want.status));
    Require(status == 1 || IsFileStop(status) || status == 200 || status == 203,
            "a stop the loader may not give: " + std::to_string(status));
    Require(ImageTable.count == slot, "a failed load raised the count");
    if (status == 1) {
        Require(said.err == AsConsoleShowsIt(want.message) + "\n", "wrong message: '" + said.err + "'");
        Require(said.out.empty(), "a FatalError also wrote a report");
        Require(filesLeft == 0, "a rejected picture's file was not closed first");
    } else {
        Require(IsReport(said.out, status, ImageSegment), "wrong report: '" + said.out + "'");
        Require(said.err.empty(), "a run-time error also wrote to the console");
        Require(filesLeft == 1, "a run-time error must leave the file open as it was");
    }
    if (slot != 0) Require(std::memcmp(Palette, paletteBefore, sizeof Palette) == 0, "slot 1 changed the palette");
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    HarnessStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t slot = TargetSlots[data[0] % 3];
    const uint8_t* f = data + 1;
    const size_t n = size - 1;
    const std::string path = WriteInput("kanal.scx", f, n);
    const Outcome want = Expect(f, n, slot, path);

    ImageTable = {};
    ImageTable.count = slot;
    uint8_t paletteBefore[sizeof Palette];
    for (size_t i = 0; i < sizeof Palette; i++) Palette[i] = paletteBefore[i] = uint8_t(i * 13 + 7);

    const auto [stopped, status, said, filesLeft] = RunLoader(LoadImage, path);

    if (stopped) {
        CheckStopped(want, status, said, slot, filesLeft, paletteBefore);
    } else {
        Require(want.status == 0, "the picture loaded, the file asks for stop " + std::to_string(want.status));
        Require(said.out.empty() && said.err.empty(), "a load that worked wrote something");
        Require(filesLeft == 0, "a load that worked left its file open");
        CheckLoaded(want, f, slot, paletteBefore);
    }
    // Only the target slot may have been written.
    for (int i = 0; i < 256; i++) {
        const ImageSlot& s = ImageTable.slots[i];
        if (i != slot) Require(s.pixels == nullptr && s.width == 0 && s.height == 0, "another slot was written");
    }

    // Back to a clean state: a block of a failed load sits in its slot uncounted.
    for (ImageSlot& s : ImageTable.slots)
        if (s.pixels != nullptr) ReleaseMemory(s.pixels, uint32_t(s.width) * s.height);
    ImageTable = {};
    Require(HeapInUse() == 0, "heap still in use after the slots were released: a block was lost");
    return 0;
}
