// fuzz_backend.cpp - a display nobody sees and a keyboard nobody types on; the
// program's end is thrown to the fuzz entry instead of ending the process.
#include "tests/fuzz/fuzz_backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/platform.h"

void SetGraphicsMode() { Vga.mode = ModeGraphics; }

void SetTextMode() { Vga.mode = ModeText; }

// Retrace and no retrace in turn, so that a wait ends at once.
uint8_t ReadDisplayStatus() {
    static bool inRetrace = false;
    inRetrace = !inRetrace;
    return inRetrace ? StatusRetrace : 0;
}

// The readers never wait for a key; if they did, the wait would never end.
void BackendPollKeyboard(KeyboardAccess access) {
    if (access == AccessWait) {
        std::fputs("internal error: Read key waits, and nobody types\n", stderr);
        std::abort();
    }
}

void ExitProgram(uint8_t status) { throw ProgramStop{status}; }
