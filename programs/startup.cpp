// startup.cpp - the run set-up of splash and splash-headless (startup.h).
#include "programs/startup.h"

#include <unistd.h>

#include <cerrno>

#include "files/cmdline.h"
#include "files/hostfile.h"
#include "files/quote.h"
#include "host/run.h"
#include "platform/platform.h"
#include "programs/install.h"
#include "programs/tracefile.h"

RunSetup Startup;

#ifdef __EMSCRIPTEN__
// The node runner is not installed: its data folder is the source tree's.
static const char DataFolderWords[] = "the source tree's data folder";
#else
static const char DataFolderWords[] = "the installed data folder";
#endif

void AddDataOption(CLI::App& app, std::string& dataDir) {
    const std::string installed =
        HostWords(InstalledDataFolders().back(), "{@SPLASH_INSTALLED_DATA@|the folder of the programs}",
                  "`share/splash` of the install; on Windows the folder of the programs");
    OptionManual(AddDataFolderOption(app, dataDir,
                                     "the current folder when it holds all three, else " +
                                         std::string(DataFolderWords) + ", " + installed),
                 "The names are matched without regard to case.");
}

void EnterDataFolder(const std::string& dataDir) {
    // Without --data, started from a desktop menu the current folder holds no
    // data files: then the game plays with the installed ones.
    if (dataDir.empty()) {
        const std::string folder = DefaultDataFolder();
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            // Stay here; the game then reports the file it cannot find.
        }
    } else {
        // Named as given in the messages, not by where a link leads.
        CurrentFolderName = AbsolutePath(dataDir, CurrentFolder());
        EnterFolder(dataDir, "data folder");
    }
}

void AddRunOptions(CLI::App& app) {
    Startup = RunSetup{};
    AddDataOption(app, Startup.dataDir);
    AddSeedOption(app, "the clock's", [](uint32_t seed) {
        Startup.seed = seed;
        Startup.seedGiven = true;
    });
    OptionManual(
        AddPath(app, "--replay", Startup.replayPath, "FILE", "play a recording again: its seed, data files and keys"),
        "It plays as many frames as were recorded. Data files whose SHA-256 differs from the recorded ones stop it "
        "with exit code 2, before the game starts.");
    OptionManual(
        app.add_flag("--force", Startup.force, "replay even when the data files are not those of the recording"),
        "Also a recording that was cut off (no closing line), as far as its last whole line.");
    OptionManual(AddOutputOption(app, "--trace", Startup.tracePath, "the game state after every frame, one line each"),
                 "Each line is one JSON object: the frame, the aiming state and the 21 particles, the ball first.");
}

void AddRecordOption(CLI::App& app, std::string& path) {
    CLI::Option* option = AddPath(app, "--record", path, "FILE",
                                  "write a recording of the game as it runs: its seed, the data files' hashes, the "
                                  "keys the game took, the frames played");
    // A journal is a file of its own, its .part beside it until the end.
    option->check([](const std::string& text) {
        return text == "-" ? std::string("a recording cannot go to the standard output") : std::string();
    });
    OptionManual(option,
                 "The seed is the clock's when `--seed` gives none; each key event is written in the frame the "
                 "keyboard took it, repeats included, in the key language of "
                 "`{splash-headless|splash-headless.exe} --keys`. Until the game ends the recording is FILE.part, "
                 "written line by line; a killed program leaves it there, and `--force` replays it. "
                 "`{splash|splash.exe} --replay`, `{splash-headless|splash-headless.exe} --replay` and the page "
                 "play it. It cannot be the standard output.");
}

void StartRun(std::initializer_list<std::string*> outputFiles, std::initializer_list<std::string*> outputFolders,
              bool clockSeed, bool recording) {
    RunSetup& s = Startup;
    if (s.seedGiven && !s.replayPath.empty())
        UsageError("--replay plays the recorded seed; --seed does not go with it");

    // Paths as named from here, before the data folder is entered.
    const std::string cwd = CurrentFolder();
    s.tracePath = AbsolutePath(s.tracePath, cwd);
    if (!s.tracePath.empty()) CheckOutputFile(s.tracePath);
    for (std::string* path : outputFiles) {
        *path = AbsolutePath(*path, cwd);
        if (!path->empty()) CheckOutputFile(*path);
    }
    for (std::string* folder : outputFolders) {
        *folder = AbsolutePath(*folder, cwd);
        if (!folder->empty()) CheckOutputFolder(*folder);
    }

    if (!s.replayPath.empty()) {
        std::string error;
        if (!ReadRecordingFile(s.replayPath, s.replay, error, s.force)) Refuse(error);
        if (s.replay.cut)
            SayLine(ShownName(s.replayPath) + " has no closing line (it was cut off): --force plays its " +
                    std::to_string(s.replay.frames) + " frames, as far as its last whole line");
        s.seed = s.replay.seed;
        s.seedGiven = true;
    } else if (!s.seedGiven && clockSeed) {
        // The clock's seed, as the game would take it.
        uint16_t cx, dx;
        GetTime(cx, dx);
        s.seed = uint32_t(dx) << 16 | cx;
        s.seedGiven = true;
    }
    if (s.seedGiven) {
        RandomSeedFixed = true;
        RandomSeedValue = s.seed;
    }

    EnterDataFolder(s.dataDir);
    DataHashes why;
    s.hashes = DataFileHashes(&why);
    const std::string folder = CurrentFolderName.empty() ? CurrentFolder() : CurrentFolderName;
    if (std::string error;
        !s.replayPath.empty() && !s.force && !SameDataFiles(s.replay.data, s.hashes, error, &why, folder))
        Refuse(ShownName(s.replayPath) + ": " + error + "; --force plays it anyway");
    // A recording names its data files by their hashes: one without a hash would match anything.
    if (const std::string error = UnhashedDataFiles(s.hashes, why, folder); recording && !error.empty()) Refuse(error);
    // Last, so that a run refused above leaves no file behind.
    if (std::string error; !TraceOpen(s.tracePath, error)) Refuse(error);
}

bool EndRun(std::string& error) { return TraceClose(error); }

int StartJournal(const std::string& path) {
    if (path.empty()) return -1;
    GameRecord header{};
    header.seed = Startup.seed;
    header.data = Startup.hashes;
    std::string notice, error;
    const int journal = RunJournalOpen(path, FormatRecordingHeader(header), notice, error);
    if (journal < 0) {
        TraceAbandon();
        Refuse(error);
    }
    if (!notice.empty()) SayLine(notice);
    return journal;
}
