// cmdline.h - what the programs' command lines share: numbers, paths given
// before the program changes folder, and files read whole.
//
//   unsigned long long n;
//   if (!ParseNumber(argv[i], 16, n)) ...;              // 0 to 16, digits only
//   const std::string cwd = CurrentFolder();
//   out = AbsolutePath(out, cwd);                       // before chdir
//   std::string text;
//   if (!ReadTextFile(path, text)) ...;
#pragma once

#include <string>
#include <system_error>

// Decimal digits only (no sign, no blanks), at most max.
bool ParseNumber(const std::string& text, unsigned long long max, unsigned long long& value);

// The current folder; "." when the host cannot tell it.
std::string CurrentFolder();
// path as seen from cwd. "" (none), "-" (the standard stream) and absolute
// paths (on Windows also C:\... and \\server\...) stay as they are.
std::string AbsolutePath(const std::string& path, const std::string& cwd);

// Makes folder path and those above it that are missing; path is UTF-8 on
// every system (std::filesystem would read it in Windows' ANSI code page).
void MakeFolders(const std::string& path, std::error_code& error);

// The whole file; false when it cannot be opened.
bool ReadTextFile(const std::string& path, std::string& text);
