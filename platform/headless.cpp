// headless.cpp - the display and keyboard of a PC that nobody watches.
#include "platform/headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/platform.h"

HeadlessConfig Headless;

struct HeadlessState {
    bool inRetrace;
    uint32_t framesShown;
    uint32_t keysDueFrame;  // events up to this frame may be delivered
    size_t nextKey;
};
static HeadlessState State = {false, 0, 1, 0};

uint32_t HeadlessFramesShown() { return State.framesShown; }

void SetGraphicsMode() {
    Vga.mode = ModeGraphics;
    std::memset(VideoMemory, 0, ScreenBytes);
}

void SetTextMode() { Vga.mode = ModeText; }

uint8_t ReadDisplayStatus() {
    // Each read flips the bit: one poll sees the retrace begin, the next its end.
    State.inRetrace = !State.inRetrace;
    if (!State.inRetrace) {
        State.framesShown++;
        HeadlessFrameDone(State.framesShown);
    }
    return State.inRetrace ? StatusRetrace : 0;
}

static void DeliverDueKeys() {
    while (State.nextKey < Headless.keys.size() && Headless.keys[State.nextKey].frame <= State.keysDueFrame) {
        const HeadlessKeyEvent& e = Headless.keys[State.nextKey++];
        switch (e.action) {
            case KeyPress: KeyboardPress(e.make, e.ch); break;
            case KeyRelease: KeyboardRelease(e.make); break;
            case KeyCtrlBreak:
                KeyboardPress(e.make, 0, false);
                KeyboardCtrlBreak();
                break;
        }
    }
}

void BackendPollKeyboard(KeyboardAccess access) {
    DeliverDueKeys();
    if (access != AccessScanCode) return;
    // The game's test at the end of a frame: what it reads belongs to that
    // frame; the next frame's keys arrive after it.
    if (State.framesShown >= State.keysDueFrame) State.keysDueFrame = State.framesShown + 1;
    if (Headless.maxFrames != 0 && State.framesShown >= Headless.maxFrames) KeyboardPress(1, 27, false);
}

void ExitProgram(uint8_t status) {
    HeadlessProgramEnd(status);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}
