// startup.h - what splash and splash-headless do alike before the game starts:
// the data folder and its lookup (splash-atlas's too), the seed, the recording to replay and its
// check, the trace, and the output paths they name.
//
//   CLI::App app;
//   CommandLineStart(app, "splash-headless", "...");
//   AddRunOptions(app);                        // --data --seed --replay --force --trace
//   ... the program's own options ...
//   CommandLineParse(app, argc, argv);
//   StartRun({&pngPath}, {&framesDir}, false, false);  // refuses with exit 2 what cannot be done
//   ... Startup.replay, Startup.hashes, TraceFrame(frame, error) ...
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "programs/replay.h"

struct RunSetup {
    std::string dataDir;     // as named; "" for the current or the installed one
    std::string replayPath;  // "" when not replaying
    bool force;              // replay with other data files
    bool seedGiven;
    uint32_t seed;
    std::string tracePath;  // "-" for standard output, "" for none
    GameRecord replay;      // read from replayPath
    DataHashes hashes;      // of the data files the game will read
};
extern RunSetup Startup;

// --data, --seed, --replay, --force and --trace, into Startup.
void AddRunOptions(CLI::App& app);
// --record FILE, into path.
void AddRecordOption(CLI::App& app, std::string& path);

// Every program that reads the data files: --data DIR, and the one rule for
// where they come from. Enters dataDir, refusing a folder that cannot be
// used; without one, the current folder when it holds them all, else the
// installed data folder (on Windows the programs' own), else stays here so
// that the game reports what is missing.
void AddDataOption(CLI::App& app, std::string& dataDir);
void EnterDataFolder(const std::string& dataDir);

// In this order: the options that do not go together, the output paths
// (made absolute, the files' and folders' places checked), the recording
// read, the seed fixed (from the recording, --seed, or with clockSeed the
// clock now, so that it is known), the data folder entered and, when
// replaying, its files compared with the recording's (the recording named
// in the refusal), the trace opened. With recording, a data file that is
// there but has no hash is refused.
void StartRun(std::initializer_list<std::string*> outputFiles, std::initializer_list<std::string*> outputFolders,
              bool clockSeed, bool recording);

// --record: the recording of the game, written as it runs (host/run.h),
// its header now; its journal's number (run.h), -1 for an empty path.
// Refuses with exit 2 a journal that cannot be made.
int StartJournal(const std::string& path);

// Ends the trace; false with the message when it did not all arrive.
bool EndRun(std::string& error);
