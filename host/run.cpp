// run.cpp - one run of the game on a host (run.h).
#include "host/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/outfile.h"
#include "files/quote.h"
#include "host/pacing.h"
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
    int64_t syncedNs;  // when the journals last went to the disk
};
static RunState State;

struct RunJournal {
    FILE* file;
    std::string path;     // the recording's name
    std::string target;   // what the end renames onto: path, or the file a link names
    std::string writing;  // where it is written: TARGET.part, or path itself in place
    bool inPlace;
    std::string error;  // the first write that failed
};
static RunJournal Journals[RunJournalMax];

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
static void JournalWrite(RunJournal& j, const std::string& text) {
    if (!j.file || !j.error.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), j.file) != text.size() || std::fflush(j.file) != 0)
        j.error = WriteFailure(j.writing, errno);
}

// The line to every open journal.
static void JournalsWrite(const std::string& text) {
    for (RunJournal& j : Journals) JournalWrite(j, text);
}

// At most once a second, what the system holds goes to the disk: a power
// cut loses no more than a kill does.
static void JournalsSync() {
#ifndef _WIN32
    const int64_t now = ClockNs();
    if (now - State.syncedNs < 1000000000) return;
    State.syncedNs = now;
    for (RunJournal& j : Journals)
        if (j.file && !j.inPlace) fsync(fileno(j.file));
#endif
}

int RunJournalOpen(const std::string& path, const std::string& header, std::string& notice, std::string& error) {
    notice.clear();
    int n = 0;
    while (n < RunJournalMax && Journals[n].file) n++;
    if (n == RunJournalMax) {
        error = "cannot write " + ShownName(path) + ": more recordings than a run keeps";
        return -1;
    }
    RunJournal& j = Journals[n];
    j = RunJournal{};
    j.path = path;
    // As every other output: a link is followed, and the journal is written
    // beside the file it names, which the link keeps naming.
    j.inPlace = !OutputTarget(path, j.target);
    j.writing = j.inPlace ? path : JournalPartPath(j.target);
    if (!j.inPlace && Exists(j.writing)) {
        // The unfinished game of a run that was killed: it stays the user's.
        std::string aside;
        for (int k = 1; aside.empty() || Exists(aside); k++) aside = j.writing + "." + std::to_string(k);
        if (std::rename(j.writing.c_str(), aside.c_str()) != 0) {
            error = "cannot move " + ShownName(j.writing) + " (an unfinished game) aside: " + ErrnoText(errno);
            return -1;
        }
        notice =
            ShownName(j.writing) + " held the unfinished game of an earlier run; it is kept as " + ShownName(aside);
    }
    j.file = CreateOutput(j.writing, error);
    if (!j.file) return -1;
    // A failed write is told by the end, as every later one.
    std::string text = header;
    for (const KeyEvent& e : Run.taken) text += FormatKeyEvent(e) + "\n";
    JournalWrite(j, text);
    return n;
}

static bool Known(int journal) { return journal >= 0 && journal < RunJournalMax; }

bool RunJournalFailed(int journal, std::string& error) {
    if (!Known(journal) || Journals[journal].error.empty()) return false;
    error = Journals[journal].error;
    return true;
}

bool RunJournalFinish(int journal, std::string& error) {
    if (!Known(journal) || !Journals[journal].file) return true;
    RunJournal& j = Journals[journal];
    FILE* file = j.file;
    const uint32_t frames = State.lastFrame;
    if (frames == 0) {
        // No frame was played: nothing to keep, and the old recording stays.
        j.file = nullptr;
        std::fclose(file);
        if (!j.inPlace) std::remove(j.writing.c_str());
        return true;
    }
    JournalWrite(j, "frames " + std::to_string(frames) + "\nend\n");
    j.file = nullptr;
    if (!j.error.empty()) {
        std::fclose(file);
        error = j.error;
        return false;
    }
#ifndef _WIN32
    if (!j.inPlace) fsync(fileno(file));
#endif
    if (!FinishOutput(file, j.writing, error)) return false;
    if (j.inPlace) return true;
    if (const int why = HostReplaceFile(j.writing.c_str(), j.target.c_str()); why != 0) {
        error = "cannot rename " + ShownName(j.writing) + " to " + ShownName(j.target) + ": " + ErrnoText(why);
        return false;
    }
    return true;
}

void RunJournalAbandon() {
    for (RunJournal& j : Journals) {
        if (j.file) std::fclose(j.file);
        j.file = nullptr;
    }
}

// ---------------------------------------------------------------- keys

// The keyboard takes one event, in the frame being played.
static void Take(KeyEvent e) {
    e.frame = State.frame;
    DeliverKeySignals(KeyEventSignals(e));
    Run.taken.push_back(e);
    JournalsWrite(FormatKeyEvent(e) + "\n");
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
    if (State.frame % RunJournalEvery == 0) {
        JournalsWrite("played " + std::to_string(State.frame) + "\n");
        JournalsSync();
    }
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
