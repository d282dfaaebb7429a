// headless_hooks.cpp - the test programs record nothing per frame; a test may
// watch the program's end through TestProgramEnd.
#include "tests/support/headless_hooks.h"

#include "platform/headless.h"

void (*TestProgramEnd)(uint8_t status) = nullptr;

void HeadlessFrameDone(uint32_t) {}

void HeadlessProgramEnd(uint8_t status) {
    if (TestProgramEnd != nullptr) TestProgramEnd(status);
}
