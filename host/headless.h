// headless.h - the backend without a window, for splash-headless, tests and tools.
//
// Every WaitRetrace sees one retrace begin and end at once, so frames run as
// fast as the machine allows (with realtime set, at the VGA's own pace). Keys
// come from a script: key events as a run's source (host/run.h), or the
// signals below tied to frame numbers. The program's hooks are Run.hooks.
//
//   Run.endFrame = 100;                       // Escape at the 100th frame's test
//   Run.fromSource = true; Run.source = events;
//   Headless.keys.push_back({26, 0x39, ' ', HeadlessKeyAction::Press});
//   RunGame();   // Run.hooks.frameDone(1), (2), ... then Run.hooks.programEnd(100, 0)
#pragma once

#include <cstdint>
#include <vector>

#include "host/keynames.h"
#include "host/run.h"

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
    std::vector<HeadlessKeyEvent> keys;  // in delivery order, frames ascending
    bool realtime;                       // retraces at the VGA's 70.086 Hz with real waiting (host/pacing.h)
    bool stats;                          // timing figures on standard error at the end
};
extern HeadlessConfig Headless;

// Frames whose retrace has ended so far.
uint32_t HeadlessFramesShown();

// SIGINT, SIGTERM and SIGHUP end the run as a closed window does: the game
// ends at its next Escape test (run.h), every output is closed, and the exit
// status is the shell's for the signal (130, 143, 129), with a line saying so.
// A second signal ends the process at once.
void HeadlessEndOnSignals();
