// null.cpp - the template of a backend: what a new host must provide, and
// nothing more. It shows nothing and takes no keys; its frames pass as fast
// as the game asks. Copy it as host/NAME/NAME.cpp and fill in the places
// marked "host:". Everything a run shares (the keys' frame, replays, the
// recording, the end) is host/run.h's; what a host's keys send to the PC is
// host/pckeys.h's.
//
// It is built as a program that plays one second (tests/CMakeLists.txt), so
// that it stays complete.
#include "host/null/null.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/pckeys.h"
#include "host/run.h"
#include "platform/backend.h"
#include "platform/platform.h"

struct NullHost {
    HostKeys held;       // host: the PC's keys that the host holds down
    KeySignals signals;  // what they sent, for the next delivery point
    bool inRetrace;
};
static NullHost Host;

// host: open the display; the game draws into VideoMemory from now on.
void SetGraphicsMode() {
    Vga.mode = ModeGraphics;
    std::memset(VideoMemory, 0, ScreenBytes);
}

// host: close the display.
void SetTextMode() { Vga.mode = ModeText; }

// The game waits for the retrace bit to change. host: when a retrace
// begins, VideoMemory through the colour table (ColourTableRgb) goes on
// screen; a host that paces the game sleeps here until the bit is due to
// change (host/pacing.h), taking its events meanwhile.
uint8_t ReadDisplayStatus() {
    Host.inRetrace = !Host.inRetrace;
    return Host.inRetrace ? StatusRetrace : 0;
}

// host: each key event of the host becomes the PC's key and modifiers, for
// example HostKeyDown(Host.held, key, mods, nowNs, Host.signals), and the
// signals wait for the frame's delivery point. A host that loses the
// keyboard calls ReleaseAllKeys; one whose window is closed, RunRequestEnd.
static void TakeHostEvents() { RunQueueSignals(Host.signals); }

void BackendPollKeyboard(KeyboardAccess access) {
    TakeHostEvents();
    RunPoll(access);
}

// host: close the display and whatever else is open, after the program's hook.
void ExitProgram(uint8_t status) {
    status = RunProgramEnd(status);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}
