// splash.cpp - the program a person runs to play: the game in a window.
//
//   splash [--data DIR] [--record FILE] [--replay FILE [--force] | --replay-last]
//          [--trace FILE|-] [--captures DIR] [--seed S] [--no-keep] [--study] [--stats]
//
// The game itself reads no command line; these options set up the window
// backend around it, before any window opens.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "files/cmdline.h"
#include "files/outfile.h"
#include "files/quote.h"
#include "game/game.h"
#include "host/pacing.h"
#include "host/sdl/capture.h"
#include "host/sdl/window.h"
#include "host/study.h"
#include "platform/platform.h"
#include "programs/games.h"
#include "programs/startup.h"
#include "programs/study_game.h"
#include "programs/tracefile.h"

struct WindowProgram {
    std::string recordPath;
    int recordJournal = -1;
    bool keep;  // the game joins the kept games
    std::string keptFolder;
    std::string keptWhy;  // why there is no folder to keep games in
    int keptJournal = -1;
    bool outputFailed;  // a line has been written; the exit code says so too
};
static WindowProgram Program;

static void StudyLook() { StudyReadGame(Study); }

// Study mode's table, once it is first on: the atlas of the game's data,
// flown between two frames with the window's events held back.
static void StudyTable() {
    if (!Study.on || !Study.shots.empty()) return;
    WindowSetup.keyboardHeld = true;
    StudyTableOfGame(Study.shots, std::max(1u, std::thread::hardware_concurrency()));
    WindowSetup.keyboardHeld = false;
}

// The game is kept from its first frame on: a window that never opened
// plays no game, and makes no folder.
static void StartKeeping() {
    Program.keep = false;
    std::string why = Program.keptWhy;
    std::error_code made;
    if (!Program.keptFolder.empty()) MakeFolders(Program.keptFolder, made);
    if (Program.keptFolder.empty() || made) {
        if (made) why = ErrnoText(made.value());
        SayLine("cannot keep this game in " +
                (Program.keptFolder.empty() ? std::string("a state folder") : ShownName(Program.keptFolder)) + ": " +
                why + "; it plays on (--no-keep keeps none)");
        return;
    }
    // A data file without a hash would make a recording that matches anything.
    for (int i = 0; i < DataFileCount; i++)
        if (Startup.hashes[i].empty()) {
            SayLine(std::string("cannot keep this game: ") + DataFileNames[i] +
                    " has no hash (--record says why); it plays on");
            return;
        }
    PruneKeptGames(Program.keptFolder, KeptGamesMax - 1);
    GameRecord header{};
    header.seed = Startup.seed;
    header.data = Startup.hashes;
    std::string notice, error;
    Program.keptJournal =
        RunJournalOpen(NewKeptGamePath(Program.keptFolder), FormatRecordingHeader(header), notice, error);
    if (Program.keptJournal < 0) SayLine("cannot keep this game: " + error + "; it plays on (--no-keep keeps none)");
}

static void FrameDone(uint32_t frame) {
    if (Program.keep) StartKeeping();
    StudyTable();
    std::string error;
    if (!Program.outputFailed && !TraceFrame(frame, error)) {
        // The game goes on; the trace ends here, and so does the run's good name.
        SayLine(error);
        TraceAbandon();
        Program.outputFailed = true;
    }
}

static uint8_t ProgramEnd(uint32_t, uint8_t status) {
    std::string error;
    if (!Program.outputFailed && !EndRun(error)) {
        SayLine(error);
        Program.outputFailed = true;
    }
    if (!RunJournalFinish(Program.recordJournal, error)) {
        SayLine(error);
        Program.outputFailed = true;
    }
    // A game that could not be kept is no failure of the run.
    if (!RunJournalFinish(Program.keptJournal, error)) SayLine("cannot keep this game: " + error);
    // The game's own stop keeps its code; a good end with a lost output does not.
    if (status == 0 && (Program.outputFailed || WindowSetup.captureFailed)) return ExitOutputFailed;
    return status;
}

int main(int argc, char** argv) {
    CLI::App app;
    CommandLineStart(app, "splash", "Splash: the game in a window.");
    AddRunOptions(app);
    std::string captures;
    AddRecordOption(app, Program.recordPath);
    OptionManual(AddPath(app, "--captures", captures, "DIR",
                         "where Ctrl+F5 (PNG) and Ctrl+Alt+F5 (GIF) save; default " +
                             HostWords(CapturesFolder(),
                                       "{the XDG pictures folder (XDG_PICTURES_DIR of ~/.config/user-dirs.dirs), "
                                       "else ~/Pictures when it exists, else the home folder|the Pictures folder, "
                                       "else the profile folder (%USERPROFILE%)}",
                                       "the XDG pictures folder, else `~/Pictures` when it exists, else the home "
                                       "folder (on Windows the Pictures folder, else the profile folder)")),
                 "Each capture is named splash-YYYYMMDD-HHMMSS.png or .gif, and each save prints its path on "
                 "standard error{|, or, started from Explorer, in the message box as the game ends}; the window's "
                 "title names each saved file for a few seconds.");
    bool noKeep = false, replayLast = false, stats = false;
    std::string why;
    const std::string kept = KeptGamesFolder(why);
    const std::string keptWords = HostWords(kept.empty() ? why : kept, "the state folder (see FILES)",
                                            "the state folder ([Kept games](recordings.md#kept-games))");
    OptionManual(app.add_flag("--no-keep", noKeep, "keep no recording of this game in " + keptWords),
                 "Without it the window keeps the recordings of the last 50 games played.");
    app.add_flag("--replay-last", replayLast, "play the last game kept again");
    OptionManual(app.add_flag("--study", Study.on, "study mode from the start (Ctrl+F6 turns it on and off)"),
                 "Over the picture, where the shot of every power at the angle shown stops, then the path of the "
                 "power shown.");
    AddStatsOption(app, stats,
                   "the frames shown, the mean frame period, its 99th percentile deviation, the CPU time per second "
                   "and the key-to-screen latency");
    OptionManual(app.get_option("--replay"),
                 "The window's keys are not used; Alt+Enter, the captures and the close button still work.");
    OptionManual(app.get_option("--help"), "Neither it nor `--version` needs a display.");
    CommandLineParse(app, argc, argv);
    if (stats) Stats.enabled = true;
    if (replayLast) {
        if (!Startup.replayPath.empty()) UsageError("--replay-last plays the last game; --replay does not go with it");
        if (kept.empty()) Refuse("no kept games to replay: " + why);
        Startup.replayPath = LastKeptGame(kept);
        if (Startup.replayPath.empty()) Refuse("no kept game to replay in " + kept);
    }

    StartRun({&Program.recordPath}, {&captures}, true, !Program.recordPath.empty());
    WindowSetup.capturesFolder = captures.empty() ? CapturesFolder() : captures;
    if (!Startup.replayPath.empty()) {
        Run.fromSource = true;
        Run.source = Startup.replay.keys;
        Run.endFrame = Startup.replay.frames;
    }
    Run.hooks = {FrameDone, ProgramEnd};
    WindowSetup.studyLook = StudyLook;
    Program.recordJournal = StartJournal(Program.recordPath);
    // A replay is no new game.
    Program.keep = !noKeep && Startup.replayPath.empty();
    Program.keptFolder = kept;
    Program.keptWhy = why;
    RunGame();
}
