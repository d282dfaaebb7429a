// headless.cpp - the display and keyboard of a PC that nobody watches.
#include "host/headless.h"

#ifndef _WIN32
#include <signal.h>
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/pacing.h"
#include "host/run.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"

HeadlessConfig Headless;

struct HeadlessState {
    int retraceReads;  // reads that have seen the current retrace; 0 outside one
    uint32_t framesShown;
    size_t nextKey;
};
static HeadlessState State;

// The signal that asked the run to end; 0 for none.
static volatile std::sig_atomic_t EndSignal;
#ifdef SIGHUP
static const int EndSignals[] = {SIGINT, SIGTERM, SIGHUP};
#else
static const int EndSignals[] = {SIGINT, SIGTERM};
#endif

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
    return 0;
}

// The scripted signals of the frame being played, at each look.
static void DeliverDueKeys() {
    while (State.nextKey < Headless.keys.size() && Headless.keys[State.nextKey].frame <= RunCurrentFrame()) {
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
    if (access == AccessScanCode && EndSignal != 0) RunRequestEnd();
    RunPoll(access);
}

// The signals that end a run as a closed window does: the game ends at its
// next Escape test, every output closed. Any second one ends the process at
// once, as the handlers are the system's again.
static void SignalArrived(int sig) {
#ifdef _WIN32
    std::signal(sig, SIG_DFL);
#else
    struct sigaction system = {};
    system.sa_handler = SIG_DFL;
    for (int s : EndSignals) sigaction(s, &system, nullptr);
#endif
    if (EndSignal == 0) EndSignal = sig;
}

void HeadlessEndOnSignals() {
#ifdef _WIN32
    for (int sig : EndSignals) std::signal(sig, SignalArrived);
#else
    struct sigaction ours = {};
    ours.sa_handler = SignalArrived;
    // Each waits for the handler of another, which then finds the system's.
    sigemptyset(&ours.sa_mask);
    for (int sig : EndSignals) sigaddset(&ours.sa_mask, sig);
    ours.sa_flags = SA_RESTART;
    for (int sig : EndSignals) sigaction(sig, &ours, nullptr);
#endif
}

static const char* SignalName(int sig) {
    switch (sig) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
#ifdef SIGHUP
        case SIGHUP:
            return "SIGHUP";
#endif
        default:
            return "a signal";
    }
}

void ExitProgram(uint8_t status) {
    const int sig = EndSignal;
    status = RunProgramEnd(status);
    // Ended by a signal: the code a shell gives for it, unless the run failed.
    if (sig != 0) {
        std::fprintf(stderr, "%s: ended by %s after frame %u\n", ProgramName, SignalName(sig),
                     unsigned(RunLastFrame()));
        if (status == 0) status = uint8_t(128 + sig);
    }
    Stats.unpaced = !Headless.realtime;
    if (Headless.stats) StatsReport("splash-headless", false);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}
