// run.cpp - one run of the game on a host (run.h).
#include "host/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/outfile.h"
#include "platform/scancodes.h"

RunConfig Run;

struct RunState {
    KeyEvents pending;  // the host's, taken at the next delivery point
    KeyEvents split;    // reused
    uint32_t frame = 1;
    uint32_t deliveredFrame;
    uint32_t lastFrame;
    size_t nextSource;
    bool endRequested, endTaken;
};
static RunState State;

struct RunJournal {
    FILE* file;
    std::string path;     // the recording's name
    std::string writing;  // where it is written: PATH.part, or path itself in place
    bool inPlace;
    std::string error;  // the first write that failed
};
static RunJournal Journal;

uint32_t RunCurrentFrame() { return State.frame; }
uint32_t RunLastFrame() { return State.lastFrame; }

// ---------------------------------------------------------------- the journal

std::string JournalPartPath(const std::string& path) { return path + ".part"; }

static bool Exists(const std::string& path) {
    struct stat info;
    return HostLinkStat(path.c_str(), &info) == 0;
}

// Appends text and hands it to the system at once: a process killed after
// this loses none of it.
static void JournalWrite(const std::string& text) {
    if (!Journal.file || !Journal.error.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), Journal.file) != text.size() || std::fflush(Journal.file) != 0)
        Journal.error = WriteFailure(Journal.writing, errno);
}

bool RunJournalOpen(const std::string& path, const std::string& header, std::string& notice, std::string& error) {
    notice.clear();
    Journal = RunJournal{};
    Journal.path = path;
    struct stat info;
    Journal.inPlace = stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    Journal.writing = Journal.inPlace ? path : JournalPartPath(path);
    if (!Journal.inPlace && Exists(Journal.writing)) {
        // The unfinished game of a run that was killed: it stays the user's.
        std::string aside;
        for (int n = 1; aside.empty() || Exists(aside); n++) aside = Journal.writing + "." + std::to_string(n);
        if (std::rename(Journal.writing.c_str(), aside.c_str()) != 0) {
            error = "cannot move " + Journal.writing + " (an unfinished game) aside: " + ErrnoText(errno);
            return false;
        }
        notice = Journal.writing + " held the unfinished game of an earlier run; it is kept as " + aside;
    }
    Journal.file = CreateOutput(Journal.writing, error);
    if (!Journal.file) return false;
    JournalWrite(header);  // a failed write is told by the end, as every later one
    return true;
}

bool RunJournalFailed(std::string& error) {
    if (Journal.error.empty()) return false;
    error = Journal.error;
    return true;
}

bool RunJournalFinish(std::string& error) {
    if (!Journal.file) return true;
    FILE* file = Journal.file;
    const uint32_t frames = State.lastFrame;
    if (frames == 0) {
        // No frame was played: nothing to keep, and the old recording stays.
        Journal.file = nullptr;
        std::fclose(file);
        if (!Journal.inPlace) std::remove(Journal.writing.c_str());
        return true;
    }
    JournalWrite("frames " + std::to_string(frames) + "\nend\n");
    Journal.file = nullptr;
    if (!Journal.error.empty()) {
        std::fclose(file);
        error = Journal.error;
        return false;
    }
#ifndef _WIN32
    if (!Journal.inPlace) fsync(fileno(file));
#endif
    if (!FinishOutput(file, Journal.writing, error)) return false;
    if (Journal.inPlace) return true;
#ifdef _WIN32
    std::remove(Journal.path.c_str());  // Windows renames onto no file
#endif
    if (std::rename(Journal.writing.c_str(), Journal.path.c_str()) != 0) {
        error = "cannot rename " + Journal.writing + " to " + Journal.path + ": " + ErrnoText(errno);
        return false;
    }
    return true;
}

void RunJournalAbandon() {
    if (Journal.file) std::fclose(Journal.file);
    Journal.file = nullptr;
}

// ---------------------------------------------------------------- keys

// The keyboard takes one event, in the frame being played.
static void Take(KeyEvent e) {
    e.frame = State.frame;
    DeliverKeySignals(KeyEventSignals(e));
    Run.taken.push_back(e);
    if (Journal.file) JournalWrite(FormatKeyEvent(e) + "\n");
}

void RunQueueSignals(KeySignals& signals) {
    if (signals.empty()) return;
    if (Run.fromSource) {
        signals.clear();
        return;
    }
    State.split.clear();
    if (KeyEventsFromSignals(signals, State.split))
        State.pending.insert(State.pending.end(), State.split.begin(), State.split.end());
    else
        DeliverKeySignals(signals);  // no event of the key table: the game gets them at once, unrecorded
    signals.clear();
}

// The frame's one delivery: what came since the last one, a release whose
// press is among it excepted (it waits for the next frame, like a tap's).
static void DeliverFrameKeys() {
    if (State.deliveredFrame == State.frame) return;
    State.deliveredFrame = State.frame;
    if (Run.fromSource) {
        const KeyEvents& keys = Run.source;
        while (State.nextSource < keys.size() && keys[State.nextSource].frame <= State.frame)
            Take(keys[State.nextSource++]);
        return;
    }
    const size_t due = KeyEventsDueNow(State.pending);
    for (size_t i = 0; i < due; i++) Take(State.pending[i]);
    State.pending.erase(State.pending.begin(), State.pending.begin() + long(due));
}

void RunRequestEnd() { State.endRequested = true; }

void RunPoll(KeyboardAccess access) {
    State.lastFrame = State.frame;
    DeliverFrameKeys();
    if (access == AccessBuffer) return;
    // The frame has been shown; what the test reads belongs to it, and the
    // next frame's keys come after it.
    if (Run.hooks.frameDone) Run.hooks.frameDone(State.frame);
    if (State.endRequested && !State.endTaken) {
        Take({0, uint16_t(FindKey("esc")), true, NoStroke});
        State.endTaken = true;
    }
    // A replay, or a run of so many frames, ends here, as the game did.
    if (Run.endFrame != 0 && State.frame >= Run.endFrame) KeyboardPress(ScanEscape, 0, false);
    if (Journal.file && State.frame % RunJournalEvery == 0)
        JournalWrite("played " + std::to_string(State.frame) + "\n");
    State.frame++;
}

void RunReset() {
    RunJournalAbandon();
    State = RunState{};
    Run.taken.clear();
}

uint8_t RunProgramEnd(uint8_t status) {
    return Run.hooks.programEnd ? Run.hooks.programEnd(State.lastFrame, status) : status;
}
