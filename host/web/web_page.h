// web_page.h - what the program that links the page's backend (host/web/web.cpp)
// sets before the game starts: the run's keys, replay and hooks (host/run.h),
// as with every backend; and the step it runs once per display refresh.
//
//   Run.fromSource = true;              // keys from the recording, none from the page
//   Run.source = record.keys;
//   Run.endFrame = record.frames;       // Escape at this frame's test
//   Run.hooks.frameDone = PageFrame;
//   StartGame();                        // in main, which then returns
//   ... each refresh, at its timestamp ms:
//   for (int64_t n = WebFramesToPlay(ms); n > 0; n--) if (!PlayFrame()) EndGame();
//   WebStepDone();
//
// Every key event the keyboard takes joins Run.taken, with its frame, so
// that the page can save the game played so far at any moment.
#pragma once

#include <cstdint>

#include "host/run.h"

// The page's events so far taken; the frames whose retraces have begun by ms
// (the display refresh's timestamp, on the page's clock) and not been played.
int64_t WebFramesToPlay(double ms);
// The picture of the last frame played goes on the canvas, if it changed.
void WebStepDone();
