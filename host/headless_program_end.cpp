// headless_program_end.cpp - the end hook of a program that has nothing to
// finish. In its own file, as headless_frame_done.cpp.
#include "host/headless.h"

void HeadlessProgramEnd(uint8_t) {}
