// headless_frame_done.cpp - the frame hook of a program that records nothing
// per frame. In its own file, so that the linker takes it only from the
// library, and only when the program defines none.
#include "host/headless.h"

void HeadlessFrameDone(uint32_t) {}
