// version.h - the version of this build, for every program's --version.
#pragma once

// The version, e.g. "0.9.0" (the project's version in CMakeLists.txt).
const char* SplashVersion();
