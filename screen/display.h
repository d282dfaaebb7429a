// display.h - the 320x200x256 mode, the back buffer, the image table and the
// palette upload.
//
// One frame, as the game loop does it:
//   ClearBuffer();  ...draw into BackBuffer...;  ShowBuffer();  WaitRetrace();
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/runtime.h"

// The frame being composed: 320 x 200 palette indexes, row-major, top row first.
// Allocated by InitScreen, released by DoneScreen; null outside that span.
// One per thread, so that a tool can fly particles on several threads, each
// through a frame of its own; the game itself has one thread. WebAssembly
// without threads has one thread a module, and thread-local storage there
// would need the atomics feature, which would keep out bulk memory.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
extern constinit uint8_t* BackBuffer;
#else
extern thread_local constinit uint8_t* BackBuffer;
#endif

// 256 entries of red, green, blue (0..63 each), colour-index order.
extern uint8_t Palette[768];

struct ImageSlot {
    uint8_t* pixels;  // width * height bytes, top row first; null when there is none
    uint16_t width;
    uint16_t height;
};

struct ImageTableRecord {
    ImageSlot slots[256];
    uint8_t count;  // pictures loaded, and the slot the next load fills
};
extern ImageTableRecord ImageTable;

namespace place {
constexpr ErrorPlace BackBuffer{0x2000, 0x0020};  // InitScreen: no heap for the back buffer
}

// Graphics mode on; BackBuffer allocated and cleared (run-time error 203 when
// the heap cannot give it); picture count set to 0, slots left as they are.
void InitScreen();
// BackBuffer released; blocks of slots 0 .. count-1 released (width * height
// bytes each, the size the readers took); text mode on.
void DoneScreen();
// Every byte of BackBuffer becomes 0.
void ClearBuffer();
// BackBuffer copied to the video memory, whole.
void ShowBuffer();
// Returns at the end of a vertical retrace.
void WaitRetrace();
// The 768 bytes of Palette to the colour table, from entry 0.
void SetPalette();
