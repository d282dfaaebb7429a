// cmdline.h - every program's command line (through CLI11) and the one way
// all of them say what went wrong.
//
//   CLI::App app;
//   CommandLineStart(app, "png2scx", "A PNG turned into a picture in the game's colours.");
//   AddPath(app, "--bmp", bmpPath, "FILE", "also an 8-bit BMP");
//   AddNumber(app, "--scale", scale, 1, 16, "K", "each pixel K x K");
//   CommandLineParse(app, argc, argv);       // --help, --version and bad options end here
//   CheckOutputFile(out);                    // refused now, before any work
//   ...
//   if (!WriteBytes(out, bytes, error)) OutputFailed(error);
//
// Every line about a failure is one line on standard error that starts with
// the program's name:
//   PROGRAM: WHAT (usage: ...)      the command line's form is wrong     exit 2
//   PROGRAM: WHAT                   refused before the work began        exit 2
//   PROGRAM: cannot write F: WHY    an output failed while written       exit 74
// A missing output folder is refused, never made.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

#include "files/program.h"

constexpr int ExitRefused = 2;
constexpr int ExitOutputFailed = 74;

// Names the program (ProgramName, files/program.h), gives it --help and
// --version and the rules every program's options follow (the last of a
// repeated option counts).
void CommandLineStart(CLI::App& app, const char* program, const std::string& about);
// Parses the whole command line. --help and --version print and exit 0; a
// bad command line is a UsageError. The hidden --help-man and --help-markdown
// print the options as the manual pages' OPTIONS entries (roff) or as a
// Markdown table, each option's --help line as a sentence followed by its
// OptionManual text, and exit 0 (scripts/options.sh puts them in place).
void CommandLineParse(CLI::App& app, int argc, char** argv);

// What the manual says of option after its --help line. Plain text, in which
// `code` is bold in the manual page and {LINUX|WINDOWS} the words of each.
void OptionManual(CLI::Option* option, const std::string& more);
// actual (a path of this host, shown in --help), with the words the manual
// page (manual) and the documents (docs) use in its place; "" stays "".
std::string HostWords(const std::string& actual, const std::string& manual, const std::string& docs);

// A whole number from low to high (digits only), given as NAME N.
CLI::Option* AddNumberOption(CLI::App& app, const std::string& name, unsigned long long low, unsigned long long high,
                             const std::string& type, const std::string& help,
                             std::function<void(unsigned long long)> take);
template <typename T>
CLI::Option* AddNumber(CLI::App& app, const std::string& name, T& value, unsigned long long low,
                       unsigned long long high, const std::string& type, const std::string& help) {
    return AddNumberOption(app, name, low, high, type, help, [&value](unsigned long long n) { value = T(n); });
}
// A file or folder name; an empty one is a usage error.
CLI::Option* AddPath(CLI::App& app, const std::string& name, std::string& path, const std::string& type,
                     const std::string& help);
// ---------------------------------------------------------------- the options programs share
// Each option that more than one program takes is declared here (or, for the
// game's runs, in programs/startup.h), with one meaning everywhere; the
// program says only what differs: its default, what its pictures are.

// --data DIR: the folder of the game's data files; otherwise is where they
// come from without it.
CLI::Option* AddDataFolderOption(CLI::App& app, std::string& dataDir, const std::string& otherwise);
// --seed S: the random generator's seed; otherwise is the seed without it.
CLI::Option* AddSeedOption(CLI::App& app, const std::string& otherwise, std::function<void(uint32_t)> take);
// --frames N, at least low: the run ends after N frames.
template <typename T>
CLI::Option* AddFramesOption(CLI::App& app, T& frames, unsigned long long low, const std::string& otherwise) {
    return AddNumber(app, "--frames", frames, low, UINT32_MAX, "N",
                     "end the run after N frames, as Escape does (default: " + otherwise + ")");
}
// --scale K: each pixel of the pictures K x K, 1 to 16.
template <typename T>
CLI::Option* AddScaleOption(CLI::App& app, T& scale, int byDefault, const std::string& pictures) {
    return AddNumber(app, "--scale", scale, 1, 16, "K",
                     "each pixel of " + pictures + " K x K (1 to 16, default " + std::to_string(byDefault) + ")");
}
// --stats: what the program measured, on standard error at the end.
CLI::Option* AddStatsOption(CLI::App& app, bool& stats, const std::string& what);
// An output file: "-" is the standard output (at most one output may be;
// CheckStandardOutput).
CLI::Option* AddOutputOption(CLI::App& app, const std::string& name, std::string& path, const std::string& what);
// --out DIR: the folder the program writes into.
CLI::Option* AddOutFolderOption(CLI::App& app, std::string& folder, const std::string& what);
// UsageError when more than one of the outputs is "-".
void CheckStandardOutput(std::initializer_list<std::pair<const char*, const std::string*>> outputs);

// An option this build cannot carry out: left out of --help, and refused
// with why when it is given.
void AddMissingOption(CLI::App& app, const std::string& name, const std::string& why);

// "PROGRAM: message (usage: ...)" and exit 2.
[[noreturn]] void UsageError(const std::string& message);
// "PROGRAM: message" and exit 2.
[[noreturn]] void Refuse(const std::string& message);
// "PROGRAM: message" and exit 74.
[[noreturn]] void OutputFailed(const std::string& message);
// "PROGRAM: message" on standard error, nothing more.
void SayLine(const std::string& message);

// Why an output file could not be made at path ("" when it can): its folder
// missing, not a folder or closed to this user, the path a folder itself.
std::string OutputFileProblem(const std::string& path);
// Why no file could be made in folder ("" when one can): missing, not a
// folder, or closed to this user (asked of the host; no file is made).
std::string OutputFolderProblem(const std::string& folder);
// Refuse() when the problems above say so.
void CheckOutputFile(const std::string& path);
void CheckOutputFolder(const std::string& folder);
// Flushes standard output; OutputFailed() when what it took did not arrive.
void FinishStandardOutput();

// Decimal digits only (no sign, no blanks), at most max.
bool ParseNumber(const std::string& text, unsigned long long max, unsigned long long& value);

// Makes folder the current one, or Refuse()s: "cannot use data folder 'X':
// no such folder" (what names the folder's use).
void EnterFolder(const std::string& folder, const std::string& what);

// The current folder; "." when the host cannot tell it.
std::string CurrentFolder();
// path as seen from cwd. "" (none), "-" (the standard stream) and absolute
// paths (on Windows also C:\... and \\server\...) stay as they are.
std::string AbsolutePath(const std::string& path, const std::string& cwd);
// The folder of a path: "." for a bare name.
std::string FolderOf(const std::string& path);

// Makes folder path and those above it that are missing; path is UTF-8 on
// every system (std::filesystem would read it in Windows' ANSI code page).
void MakeFolders(const std::string& path, std::error_code& error);

// "cannot read PATH: REASON" for the last failed open or read.
std::string ReadFailure(const std::string& path, int error);
