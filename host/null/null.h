// null.h - the template backend (null.cpp): a host with no display and no
// keys. A program links it, sets Run (host/run.h) and calls RunGame, as with
// any backend:
//
//   Run.endFrame = 70;   // the game ends at the 70th frame's Escape test
//   RunGame();           // Run.hooks.frameDone(1) ... (70), then programEnd
#pragma once

#include "host/run.h"
