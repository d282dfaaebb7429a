// screenshot_frame - a frame of a recording, replayed without a window, saved
// as the window's Ctrl+F5 saves it (the same writer, the same bytes). The
// window tests compare captures made in a window, here or under wine, with it.
//
//   screenshot_frame DATA_DIR RECORDING FRAME OUT.png
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/cmdline.h"
#include "game/game.h"
#include "host/headless.h"
#include "host/sdl/capture.h"
#include "platform/platform.h"
#include "programs/replay.h"

static std::string OutPath;

[[noreturn]] static void Fail(const std::string& message) {
    std::fprintf(stderr, "screenshot_frame: %s\n", message.c_str());
    std::exit(1);
}

// The last frame shown is what the window showed at that frame's Escape test.
static uint8_t ProgramEnd(uint32_t, uint8_t status) {
    std::string error;
    if (!WriteScreenshot(VideoMemory, OutPath, error)) Fail(error);
    return status;
}

int main(int argc, char** argv) {
    if (argc != 5) Fail("usage: screenshot_frame DATA_DIR RECORDING FRAME OUT.png");
    std::string text, error;
    GameRecord replay{};
    if (!ReadTextFile(argv[2], text)) Fail(std::string("cannot read ") + argv[2]);
    if (!ParseRecording(text, replay, error)) Fail(error);
    unsigned long long frame = 0;
    if (!ParseNumber(argv[3], UINT32_MAX, frame) || frame == 0) Fail(std::string("bad frame ") + argv[3]);
    OutPath = AbsolutePath(argv[4], CurrentFolder());
    Run.fromSource = true;
    Run.source = replay.keys;
    Run.endFrame = uint32_t(frame);
    Run.hooks.programEnd = ProgramEnd;
    RandomSeedFixed = true;
    RandomSeedValue = replay.seed;
    if (chdir(argv[1]) != 0) Fail(std::string("cannot use data folder ") + argv[1]);
    RunGame();
}
