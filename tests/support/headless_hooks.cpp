// headless_hooks.cpp - a test may watch the program's end through
// TestProgramEnd; frames are left to the backend's default hook.
#include "tests/support/headless_hooks.h"

#include "host/headless.h"

void (*TestProgramEnd)(uint8_t status) = nullptr;

void HeadlessProgramEnd(uint8_t status) {
    if (TestProgramEnd != nullptr) TestProgramEnd(status);
}
