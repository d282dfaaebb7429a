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
    AddPath(app, "--data", dataDir, "DIR",
            "the folder of zeiger.scx, kanal.scx and gfx2.pal; without it the current folder, or " +
                std::string(DataFolderWords) + " (" + InstalledDataFolders().back() + ") when they are not all there");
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
    AddNumberOption(app, "--seed", 0, UINT32_MAX, "S", "the random generator's seed instead of the clock",
                    [](unsigned long long n) {
                        Startup.seed = uint32_t(n);
                        Startup.seedGiven = true;
                    });
    AddPath(app, "--replay", Startup.replayPath, "FILE", "play a recording again: its seed, data files and keys");
    app.add_flag("--force", Startup.force, "replay even when the data files are not those of the recording");
    AddPath(app, "--trace", Startup.tracePath, "FILE",
            "write the game state after every frame, one line each (- for standard output)");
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
