// hooks.cpp - the benchmarks record nothing per frame.
#include "platform/headless.h"

void HeadlessFrameDone(uint32_t) {}
void HeadlessProgramEnd(uint8_t) {}
