// atlas_web.cpp - the page's atlas workers (web/atlas_worker.js): the shots
// of splash-atlas for the data files in the current folder, a range of
// swinging frames at a time, as the lines splash-atlas --csv writes.
//
//   m._SplashAtlasStart();                        // the game's start-up; a bad file exits
//   text = m.UTF8ToString(m._SplashAtlasRows(1, 32));   // swinging frames 1 .. 32
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/platform.h"
#include "programs/atlas_shots.h"
#include "screen/display.h"

static std::string Rows;

extern "C" {

// The game's own start-up: a data file it refuses ends the module with the
// game's message and exit code, as splash-atlas ends.
EMSCRIPTEN_KEEPALIVE void SplashAtlasStart() {
    RandomSeedFixed = true;
    ProgramName = "splash-atlas";
    StartGame();
    AtlasPrepare(SwingFramesPerCycle);
}

// The lines of swinging frames first .. first + count - 1 (within the first
// swing), each with its line end.
EMSCRIPTEN_KEEPALIVE const char* SplashAtlasRows(uint32_t first, uint32_t count) {
    Rows.clear();
    if (first < 1 || count > SwingFramesPerCycle || first + count - 1 > SwingFramesPerCycle) return Rows.c_str();
    std::vector<Shot> shots = ShotsOf(AtlasSwings, first, count);
    std::vector<uint8_t> frame = ChannelFrame;
    uint8_t* const own = BackBuffer;
    BackBuffer = frame.data();
    for (Shot& s : shots) {
        FlyShot(s);
        Rows += CsvRow(s);
    }
    BackBuffer = own;
    return Rows.c_str();
}
}
