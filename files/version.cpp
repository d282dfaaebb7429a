// version.cpp - the version of this build (files/version.h).
#include "files/version.h"

#include <cstdio>

#include "splash_build_info.h"

const char* SplashVersion() { return SplashVersionText; }

void PrintVersion(const char* program) { std::printf("%s (Splash) %s\n", program, SplashVersionText); }
