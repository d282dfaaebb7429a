// run.h - helpers for tests: run a program and capture what it says, make a
// scratch folder, write and read whole files.
//
//   RunResult r = RunHeadless({"--data", dir.path, "--frames", "5"});
//   EXPECT_EQ(r.exitCode, 0);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunResult {
    int exitCode;  // the exit status, or 128 + signal when a signal ended it
    std::string out;
    std::string err;
};

// Runs argv[0] with the arguments (no shell), in cwd when it is not empty,
// with the given text on standard input.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "", const std::string& input = "");
// Runs splash-headless with the arguments.
RunResult RunHeadless(const std::vector<std::string>& args, const std::string& cwd = "");

// A fresh folder below the system's temporary folder, removed with its
// contents when the record goes out of scope.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteFile(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);

// Path of a file in the source tree, e.g. SourcePath("data/kanal.scx").
std::string SourcePath(const std::string& relative);

// Copies the default data files (data/*.scx, data/*.pal) into dir.
void CopyDefaultData(const std::string& dir);

// Splits text into lines (without the line ends).
std::vector<std::string> SplitLines(const std::string& text);

// Small data files of the game's formats, independent of data/: a 1x1
// "zeiger.scx", a 320x35 "kanal.scx" (row 0 empty, then water of colour 164
// between banks of colour 50 in columns 0-9 and 310-319) and a "gfx2.pal"
// whose entry i is (i & 63, (i >> 2) & 63, 63 - (i & 63)).
void WriteTestData(const std::string& dir);
std::vector<uint8_t> MakeScx(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels);
