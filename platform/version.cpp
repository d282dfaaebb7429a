// version.cpp - the version of this build (platform/version.h).
#include "platform/version.h"

#include <cstdio>

#include "splash_build_info.h"

const char* SplashVersion() { return SplashVersionText; }

void PrintVersion(const char* program) { std::printf("%s (Splash) %s\n", program, SplashVersionText); }
