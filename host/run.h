// run.h - one run of the game on a host: keys in, recording out, the end.
//
// Every backend (host/headless.cpp, host/sdl/sdl.cpp, host/web/web.cpp, and
// the template host/null/null.cpp) runs the game through this module. A
// backend owns its display, its clock and its raw input; what its keys mean
// to the PC is host/pckeys.h, and everything below is shared:
//   - the frame's one delivery point for keys: the frame's first look at the
//     keyboard, after the previous frame's Escape test. A release whose press
//     is taken in the same frame waits for the next one, so a tap always counts;
//   - the keys of a replay (or of splash-headless's script) in place of the host's;
//   - every key event taken, with its frame (Run.taken), and the recording
//     written as a journal while the game runs;
//   - the Escape that ends a replay, a run of so many frames, or a game the
//     host wants to end (a closed window, a signal);
//   - the program's two hooks, with their defaults.
//
// The program sets Run before the game starts; the backend calls the Run*
// functions marked "backend":
//
//   Run.hooks.frameDone = TraceFrameHook;     // program: null does nothing
//   Run.fromSource = true; Run.source = replay.keys; Run.endFrame = replay.frames;
//   int j = RunJournalOpen("game.rec", header, notice, error);  // program: game.rec.part until it ends
//   RunGame();
//   ... backend: RunQueueSignals(out) as host keys come; RunPoll(access) in
//   BackendPollKeyboard; ExitProgram(s) ends the process with RunProgramEnd(s).
#pragma once

#include <cstdint>
#include <string>

#include "host/keynames.h"
#include "platform/backend.h"

// What the program does at each frame and at the end. One signature for
// every backend; a null hook is the default.
struct RunHooks {
    // When frame has been shown, at its Escape test (frames from 1). Default: nothing.
    void (*frameDone)(uint32_t frame);
    // Once as the process ends: the frame of the last look at the keyboard (0
    // before the first frame) and the game's exit status; returns the process's
    // exit status. Default: the game's status.
    uint8_t (*programEnd)(uint32_t lastFrame, uint8_t status);
};

struct RunConfig {
    bool fromSource;    // the keys are source's; the host's go nowhere
    KeyEvents source;   // delivered at their frames, in this order
    uint32_t endFrame;  // Escape at the test of this frame (0: none)
    KeyEvents taken;    // every key event the keyboard took, with its frame
    RunHooks hooks;
};
extern RunConfig Run;

// ---------------------------------------------------------------- backend

// The host's key signals so far (pckeys.h) wait for the next delivery point;
// signals is emptied. Ignored when the keys come from a source.
void RunQueueSignals(KeySignals& signals);
// From BackendPollKeyboard, after the host's events are taken: the frame's
// keys are delivered at its first look; AccessScanCode (the Escape test) and
// AccessWait end the frame: the frameDone hook, the ending Escape when due,
// and the next frame begins.
void RunPoll(KeyboardAccess access);
// The host wants the game to end (its window closed, a signal): Escape at the
// next Escape test, taken as a key event (so a recording ends there too).
void RunRequestEnd();
// From ExitProgram, once: the programEnd hook; the process's exit status.
uint8_t RunProgramEnd(uint8_t status);

// A fresh run: frame 1, nothing queued, taken or requested, no journal
// (one left open is abandoned). Run itself is left as it is.
void RunReset();

// The frame being played: Escape tests so far + 1.
uint32_t RunCurrentFrame();
// The frame of the last look at the keyboard; 0 before the first frame.
uint32_t RunLastFrame();

// ---------------------------------------------------------------- the journal

// The recording is a journal: its header at once, then each key event taken
// as a whole line, flushed as it is written, and a "played N" line every
// RunJournalEvery frames, so that a run killed loses at most a second. It is
// written as PATH.part beside path and renamed to path at the end, so a run
// killed leaves path as it was and its game in PATH.part. A path that is no
// regular file (a device, a FIFO) is written in place. A link is followed as
// OutputOpen follows it (files/outfile.h): PATH.part is beside the file it
// names and renamed onto that file, and the link stays; a link to nowhere is
// written in place, which creates the file it names.
constexpr uint32_t RunJournalEvery = 70;
// A run writes up to this many (the window: --record and the kept game).
constexpr int RunJournalMax = 2;
// "PATH.part"
std::string JournalPartPath(const std::string& path);
// Program: creates a journal with header (whole lines), then the events
// taken so far, and returns its number. A PATH.part of an earlier run (beside
// the file a link names) is moved aside to PATH.part.N first, and notice says so (one line, else
// empty). -1 with a message when the journal cannot be made; a write that
// fails, now or later, is told by RunJournalFailed and RunJournalFinish, and
// the game plays on.
int RunJournalOpen(const std::string& path, const std::string& header, std::string& notice, std::string& error);
// Whether a write to the journal has failed; error says which.
bool RunJournalFailed(int journal, std::string& error);
// Program, at its end: the closing lines ("frames N", "end") and the rename
// to path. A game that ended before its first frame leaves path as it was
// and no journal. False with the first message of a write that failed.
bool RunJournalFinish(int journal, std::string& error);
// Closes every journal where it is, for a run that ends on a failure.
void RunJournalAbandon();
