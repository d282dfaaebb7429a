// display.cpp - mode switching, the back buffer, its presentation and the
// palette upload.
#include "screen/display.h"

#include <cstring>
#include <string>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// Frames are composed in BackBuffer and copied whole to VideoMemory; pictures sit in heap blocks
// listed in ImageTable. InitScreen has to run before anything draws, and DoneScreen releases both.
constinit uint8_t* BackBuffer = nullptr;
#else
thread_local constinit uint8_t* BackBuffer = nullptr;
#endif
uint8_t Palette[768];
ImageTableRecord ImageTable;

void InitScreen() {
    SetGraphicsMode();
    // Checked ahead of the allocation, so that the cause is noted before GetMemOrStop can stop the
    // program.
    if (ScreenBytes > HeapSize - HeapInUse())
        NoteStopCause(203, "the pictures take " + std::to_string(HeapInUse()) + " bytes of the heap's " +
                               std::to_string(HeapSize) + "; the screen needs " + std::to_string(ScreenBytes) +
                               " more");
    BackBuffer = static_cast<uint8_t*>(GetMemOrStop(ScreenBytes, place::BackBuffer));
    std::memset(BackBuffer, 0, ScreenBytes);
    ImageTable.count = 0;  // the slots keep their pictures
}

void DoneScreen() {
    ReleaseMemory(BackBuffer, ScreenBytes);
    BackBuffer = nullptr;
    for (int i = 0; i < ImageTable.count; i++) {
        ImageSlot& slot = ImageTable.slots[i];
        uint32_t size = uint32_t(slot.width) * slot.height;
        if (size != 0) {
            ReleaseMemory(slot.pixels, size);
            slot.pixels = nullptr;
        }
    }
    SetTextMode();
}

void ClearBuffer() { std::memset(BackBuffer, 0, ScreenBytes); }

void ShowBuffer() { std::memcpy(VideoMemory, BackBuffer, ScreenBytes); }

void WaitRetrace() {
    // Called during a retrace, this loop falls through and the wait ends with that same retrace.
    while (!(ReadDisplayStatus() & StatusRetrace)) {
    }
    while (ReadDisplayStatus() & StatusRetrace) {
    }
}

void SetPalette() {
    // The VGA moves to the next entry after every third component, so one index write serves all
    // 256 colours.
    WriteColourIndex(0);
    for (uint8_t component : Palette) WriteColourData(component);
}
