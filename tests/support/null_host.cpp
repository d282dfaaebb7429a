// null_host.cpp - the template backend (host/null/) plays the game: one
// second of frames, each reported once and in order, then the end with
// status 0 at the last of them.
#include <unistd.h>

#include <cstdio>

#include "game/game.h"
#include "host/null/null.h"

struct NullRun {
    uint32_t frames;
    bool outOfOrder;
};
static NullRun Seen;

static void FrameDone(uint32_t frame) {
    if (frame != Seen.frames + 1) Seen.outOfOrder = true;
    Seen.frames = frame;
}

static uint8_t ProgramEnd(uint32_t lastFrame, uint8_t status) {
    if (status != 0 || Seen.outOfOrder || Seen.frames != 70 || lastFrame != 70) {
        std::fprintf(stderr, "null-host: status %u, %u frames seen (in order: %s), last %u; want 0, 70, yes, 70\n",
                     unsigned(status), unsigned(Seen.frames), Seen.outOfOrder ? "no" : "yes", unsigned(lastFrame));
        return 1;
    }
    std::puts("null-host: 70 frames");
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 2 || chdir(argv[1]) != 0) {
        std::fputs("usage: null-host DATA_DIR\n", stderr);
        return 2;
    }
    Run.endFrame = 70;
    Run.hooks = {FrameDone, ProgramEnd};
    RunGame();
}
