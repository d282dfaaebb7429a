// headless.cpp - the display and keyboard of a PC that nobody watches.
#include "host/headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/pacing.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"

HeadlessConfig Headless;

struct HeadlessState {
    int retraceReads;  // reads that have seen the current retrace; 0 outside one
    uint32_t framesShown;
    uint32_t keysDueFrame;  // events up to this frame may be delivered
    size_t nextKey;
};
static HeadlessState State = {0, 0, 1, 0};

uint32_t HeadlessFramesShown() { return State.framesShown; }

void SetGraphicsMode() {
    if (Headless.realtime) StartRetraceTimer(ClockNs());
    Vga.mode = ModeGraphics;
    std::memset(VideoMemory, 0, ScreenBytes);
}

void SetTextMode() { Vga.mode = ModeText; }

// The retrace at the VGA's pace, slept for; frames end as the bit drops.
static uint8_t ReadRealtimeStatus() {
    const int64_t now = ClockNs();
    const StatusRead r = ReadRetraceStatus(now);
    if (r.atNs > now) SleepUntilNs(r.atNs);
    if (r.began) StatsFrameShown(ClockNs());
    if (r.status == 0) {
        State.framesShown++;
        HeadlessFrameDone(State.framesShown);
    }
    return r.status;
}

uint8_t ReadDisplayStatus() {
    if (Headless.realtime) return ReadRealtimeStatus();
    // A retrace begins at the first read outside one and is seen by two
    // reads, so a wait that starts in the middle of one still ends with it.
    if (State.retraceReads < 2) {
        if (State.retraceReads == 0) StatsFrameShown(ClockNs());
        State.retraceReads++;
        return StatusRetrace;
    }
    State.retraceReads = 0;
    State.framesShown++;
    HeadlessFrameDone(State.framesShown);
    return 0;
}

void HeadlessAddKeyEvents(const KeyEvents& events) {
    for (const KeyEvent& e : events)
        for (const KeySignal& s : KeyEventSignals(e)) {
            switch (s.kind) {
                case SignalCode:
                    Headless.keys.push_back({e.frame, s.code, 0, HeadlessKeyAction::Code});
                    break;
                case SignalStroke:
                    Headless.keys.push_back({e.frame, s.code, s.ch, HeadlessKeyAction::Press});
                    break;
                case SignalRelease:
                    Headless.keys.push_back({e.frame, s.code, 0, HeadlessKeyAction::Release});
                    break;
                case SignalCtrlBreak: {
                    // The break follows its scan code, which CtrlBreak sets.
                    uint8_t code = ScanScrollLock;
                    if (!Headless.keys.empty() && Headless.keys.back().action == HeadlessKeyAction::Code) {
                        code = Headless.keys.back().make;
                        Headless.keys.pop_back();
                    }
                    Headless.keys.push_back({e.frame, code, 0, HeadlessKeyAction::CtrlBreak});
                    break;
                }
            }
        }
}

static void DeliverDueKeys() {
    while (State.nextKey < Headless.keys.size() && Headless.keys[State.nextKey].frame <= State.keysDueFrame) {
        const HeadlessKeyEvent& e = Headless.keys[State.nextKey++];
        switch (e.action) {
            case HeadlessKeyAction::Press:
                KeyboardPress(e.make, e.ch);
                break;
            case HeadlessKeyAction::Release:
                KeyboardRelease(e.make);
                break;
            case HeadlessKeyAction::CtrlBreak:
                KeyboardPress(e.make, 0, false);
                KeyboardCtrlBreak();
                break;
            case HeadlessKeyAction::Code:
                KeyboardPress(e.make, 0, false);
                break;
        }
    }
}

void BackendPollKeyboard(KeyboardAccess access) {
    DeliverDueKeys();
    if (access == AccessWait) {
        // Keys arrive between frames, and no frame ends while Read key
        // waits: the wait would never end.
        std::fputs("internal error: Read key waits on an empty keyboard buffer, and without a window no key can come\n",
                   stderr);
        std::abort();
    }
    if (access != AccessScanCode) return;
    // The game's test at the end of a frame: what it reads belongs to that
    // frame; the next frame's keys arrive after it.
    if (State.framesShown >= State.keysDueFrame) State.keysDueFrame = State.framesShown + 1;
    if (Headless.maxFrames != 0 && State.framesShown >= Headless.maxFrames) KeyboardPress(ScanEscape, 27, false);
}

void ExitProgram(uint8_t status) {
    HeadlessProgramEnd(status);
    Stats.unpaced = !Headless.realtime;
    if (Headless.stats) StatsReport("splash-headless", false);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}
