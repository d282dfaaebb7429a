// web_page.h - what the program that links the page's backend (host/web/web.cpp)
// sets before the game starts: the run's keys, replay and hooks (host/run.h),
// as with every backend.
//
//   Run.fromSource = true;              // keys from the recording, none from the page
//   Run.source = record.keys;
//   Run.endFrame = record.frames;       // Escape at this frame's test
//   Run.hooks.frameDone = PageFrame;
//   RunGame();
//
// Every key event the keyboard takes joins Run.taken, with its frame, so
// that the page can save the game played so far at any moment.
#pragma once

#include "host/run.h"
