// windows.h - what the Windows programs need of Windows itself: their own
// folder, the user's Pictures folder, sleeps finer than the default 15.6 ms
// timer, their console and message boxes. (Every Windows program links
// host/windows.cpp, which also puts the console into UTF-8, hands it the
// program's output in whole lines, and sets the system timer at 1 ms for as
// long as the program runs.)
#pragma once

#include <cstdint>
#include <string>

// The folder of the running program, ending in a separator; "" if unknown.
std::string ProgramFolder();
// The user's Pictures folder (the known folder), else the profile folder,
// else ""; in UTF-8.
std::string PicturesFolder();
// The user's local application data (%LOCALAPPDATA%), else ""; in UTF-8.
std::string LocalAppDataFolder();
// Sleeps for ns nanoseconds on a high-resolution waitable timer where Windows
// has one (Windows 10 1803 and later), else on the 1 ms system timer.
void SleepNs(int64_t ns);
// Whether the console is this program's alone: started from Explorer, not
// from a console window or with its streams redirected.
bool ConsoleOfItsOwn();
// A message box (UTF-8 text) that waits for OK.
void ShowMessage(const std::string& text, bool error);
// Whether this is wine rather than Windows itself.
bool RunningUnderWine();
// The UTF-16 form of UTF-8 text, and back.
std::wstring WideText(const std::string& text);
std::string Utf8Text(const wchar_t* text);
