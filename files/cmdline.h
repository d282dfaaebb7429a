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
#include <string>
#include <system_error>

constexpr int ExitRefused = 2;
constexpr int ExitOutputFailed = 74;

// Names the program, gives it --help and --version and the rules every
// program's options follow (the last of a repeated option counts).
void CommandLineStart(CLI::App& app, const char* program, const std::string& about);
// Parses the whole command line. --help and --version print and exit 0; a
// bad command line is a UsageError.
void CommandLineParse(CLI::App& app, int argc, char** argv);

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
