// headless.h - the backend without a window, for splash-headless, tests and tools.
//
// Every WaitRetrace sees one retrace begin and end at once, so frames run as
// fast as the machine allows (with realtime set, at the VGA's own pace). Keys
// come from a script of events tied to frame numbers. The program that links
// this backend defines the two hooks below.
//
//   Headless.maxFrames = 100;
//   Headless.keys.push_back({26, 0x39, ' ', HeadlessKeyAction::Press});
//   RunGame();   // HeadlessFrameDone(1), (2), ... then HeadlessProgramEnd(0)
#pragma once

#include <cstdint>
#include <vector>

#include "host/keynames.h"

// Press types a stroke, Code only sets the last scan code (prefixes, shift
// keys), CtrlBreak sets it and stores the break. Scoped, because X11's
// headers (under SDL_syswm.h) define KeyPress and KeyRelease as macros.
enum class HeadlessKeyAction : uint8_t { Press, Release, CtrlBreak, Code };

struct HeadlessKeyEvent {
    uint32_t frame;  // delivered before this frame begins (frames count from 1)
    uint8_t make;    // scan code set 1 make code
    uint8_t ch;      // character code of the stroke; 0 for an extended key
    HeadlessKeyAction action;
};

struct HeadlessConfig {
    uint32_t maxFrames;                  // 0: no limit; else Escape is seen at the test of this frame
    std::vector<HeadlessKeyEvent> keys;  // in delivery order, frames ascending
    bool realtime;                       // retraces at the VGA's 70.086 Hz with real waiting (host/pacing.h)
    bool stats;                          // timing figures on standard error at the end
};
extern HeadlessConfig Headless;

// Appends the signals of key events in the key language (keynames.h), as
// the window delivers them.
void HeadlessAddKeyEvents(const KeyEvents& events);

// Frames whose retrace has ended so far.
uint32_t HeadlessFramesShown();

// A program may define these; the ones it leaves out do nothing
// (headless_frame_done.cpp, headless_program_end.cpp, picked by the linker
// only where the program has none). Called when frame has been shown (its
// retrace ended, before the game's Escape test) ...
void HeadlessFrameDone(uint32_t frame);
// ... and once as the process ends, with its exit status, whatever the reason.
void HeadlessProgramEnd(uint8_t status);
