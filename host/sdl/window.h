// window.h - what the program that links the window backend (host/sdl/sdl.cpp)
// sets before the game starts, and the hooks it defines.
//
//   WindowSetup.capturesFolder = CapturesFolder();
//   WindowSetup.recording = true;             // WindowSetup.recorded fills as keys are delivered
//   RunGame();   // WindowFrameDone(1), (2), ... then WindowProgramEnd(n, status)
//
// The keyboard takes the window's key events at one point of each frame: the
// frame's first look at the keyboard, after the previous frame's Escape test,
// where splash-headless delivers its key script. A release whose press is
// taken in the same frame waits for the next one, so a tap always counts.
#pragma once

#include <cstdint>
#include <string>

#include "host/keynames.h"

struct WindowConfig {
    std::string capturesFolder;  // where Ctrl+F5 and Ctrl+Alt+F5 save
    bool replaying;              // keys come from replayKeys, not from the window
    KeyEvents replayKeys;
    uint32_t replayFrames;  // Escape at the test of this frame (0: none)
    bool recording;         // every key event the keyboard takes joins recorded
    KeyEvents recorded;
    bool captureFailed;  // a screenshot or GIF could not be written (and said so)
    bool keyboardHeld;   // the program branches the game: no events reach the keyboard
};
extern WindowConfig WindowSetup;

// Defined by the program: called as a frame goes on screen while study mode
// (host/study.h's Study.on) is on, to fill Study.aim and Study.path from the game.
void WindowStudyLook();

// Defined by the program: called when frame has been shown, at its Escape test ...
void WindowFrameDone(uint32_t frame);
// ... and once as the process ends: the frame in which it ended (0 before the
// first), and the game's exit status. Returns the process's exit status.
uint8_t WindowProgramEnd(uint32_t lastFrame, uint8_t status);
