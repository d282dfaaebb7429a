// web_page.h - what the program that links the page's backend (host/web/web.cpp)
// sets before the game starts, and the hooks it defines; as host/sdl/window.h
// is for the window.
//
//   WebSetup.replaying = true;            // keys from replayKeys, none from the page
//   WebSetup.replayKeys = record.keys;
//   WebSetup.replayFrames = record.frames;  // Escape at this frame's test
//   RunGame();   // WebFrameDone(1), (2), ... then WebProgramEnd(n, status)
//
// Every key event the keyboard takes joins WebSetup.recorded, with its frame,
// so that the page can save the game played so far at any moment.
#pragma once

#include <cstdint>

#include "host/keynames.h"

struct WebConfig {
    bool replaying;
    KeyEvents replayKeys;
    uint32_t replayFrames;  // 0: the recording does not say where the game ended
    KeyEvents recorded;
};
extern WebConfig WebSetup;

// Frames whose Escape test has come so far.
uint32_t WebFramesPlayed();

// Defined by the program: called when frame has been shown, at its Escape test ...
void WebFrameDone(uint32_t frame);
// ... and once as the game ends: the frame in which it ended, and the exit status.
void WebProgramEnd(uint32_t lastFrame, uint8_t status);
