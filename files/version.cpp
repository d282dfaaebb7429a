// version.cpp - the version of this build (files/version.h).
#include "files/version.h"

#include "splash_build_info.h"

const char* SplashVersion() { return SplashVersionText; }
