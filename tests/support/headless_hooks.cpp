// headless_hooks.cpp - the test programs record nothing per frame.
#include "platform/headless.h"

void HeadlessFrameDone(uint32_t) {}
void HeadlessProgramEnd(uint8_t) {}
