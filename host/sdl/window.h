// window.h - what the program that links the window backend (host/sdl/sdl.cpp)
// sets before the game starts; its keys, replays, recordings and hooks are
// the run's (host/run.h), as with every backend.
//
//   WindowSetup.capturesFolder = CapturesFolder();
//   Run.hooks.programEnd = WindowEnd;   // checks WindowSetup.captureFailed
//   RunGame();
#pragma once

#include <string>

#include "host/run.h"

struct WindowConfig {
    std::string capturesFolder;  // where Ctrl+F5 and Ctrl+Alt+F5 save
    bool captureFailed;          // a screenshot or GIF could not be written (and said so)
    bool keyboardHeld;           // the program branches the game: no events reach the keyboard
    // Called as a frame goes on screen while study mode (host/study.h's
    // Study.on) is on, to fill Study.aim and Study.path from the game; null
    // leaves them as they are.
    void (*studyLook)();
};
extern WindowConfig WindowSetup;
