// version.h - the version of this build, for every program's --version.
//
//   if (opt == "--version") { PrintVersion("splash-headless"); return 0; }
#pragma once

// The version, e.g. "0.9.0" (the project's version in CMakeLists.txt).
const char* SplashVersion();
// Writes "PROGRAM (Splash) VERSION" and a line end to standard output.
void PrintVersion(const char* program);
