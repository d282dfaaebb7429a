// backend.h - what a display backend and the common platform code owe each other.
//
// Exactly one backend, a source file or a small group of them, is linked into
// each program:
//   host/headless.cpp      - splash-headless, tests, tools, benchmarks
//   host/sdl/sdl.cpp       - splash, the game in a window, with
//   host/sdl/sdl_keys.cpp    SDL's keys as the PC's (no video: tested on its own)
//   host/sdl/sdl_pads.cpp    and SDL's game controllers
//   host/web/web.cpp       - the game in a web page (web/), with
//   host/web/web_keys.cpp    the page's names for the PC's keys
//   host/web/web_pacing.cpp  and the retraces counted from the page's timestamps
//   host/null/null.cpp     - the template of a new backend
// A backend defines the platform.h operations that depend on a display
// (SetGraphicsMode, SetTextMode, ReadDisplayStatus, ExitProgram) and
// BackendPollKeyboard below. What every backend shares (the keys' frame,
// replays, recordings, the end, the program's hooks) is host/run.h: its
// BackendPollKeyboard ends in RunPoll, and its ExitProgram asks RunProgramEnd
// for the exit status. It feeds the keyboard through the Keyboard*
// functions, which keyboard.cpp defines for all backends.
#pragma once

#include <cstdint>

enum KeyboardAccess : uint8_t { AccessScanCode, AccessBuffer, AccessWait };
// Called by ReadScanCode (AccessScanCode) and by KeyWaiting and ReadKey
// (AccessBuffer) before they look at the keyboard, so a backend can deliver
// the host events that are due by then. ReadKey on an empty buffer waits:
// it calls this with AccessWait, then reads the display status (which, in a
// backend that paces the retrace, sleeps until the bit changes), until a
// stroke is there. A backend that can deliver no stroke during that wait
// stops the program at AccessWait with an internal error.
void BackendPollKeyboard(KeyboardAccess access);

// A key went down: the last scan code becomes make, and one stroke (ch, make)
// joins the BIOS buffer unless it is full (15 strokes) or typesStroke is false.
// An extended key has ch 0, so Read key gives 0 and then make.
void KeyboardPress(uint8_t make, uint8_t ch, bool typesStroke = true);
// A key came up: the last scan code becomes make + 128. Nothing is buffered.
void KeyboardRelease(uint8_t make);
// Ctrl-Break: empties the buffer and puts in a stroke of 0, 0, which ends the
// program when Read key takes it.
void KeyboardCtrlBreak();
// Empties the BIOS buffer and the pending extended byte (a fresh machine).
void KeyboardReset();
// Strokes waiting now, the pending second byte of an extended key included.
int KeyboardStrokesWaiting();

// The BIOS buffer holds this many strokes; further ones are dropped.
constexpr int KeyboardBufferSize = 15;
