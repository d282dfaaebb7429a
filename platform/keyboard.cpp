// keyboard.cpp - the keyboard controller's port and the BIOS keyboard buffer,
// the same for every backend; backends feed them through platform/backend.h.
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"

struct KeyStroke {
    uint8_t ch;
    uint8_t scan;
};

struct KeyboardState {
    uint8_t lastScanCode;
    KeyStroke buffer[KeyboardBufferSize];
    int head;  // next stroke to take
    int used;
    bool pendingExtended;  // the second read of an extended key is due
    uint8_t pendingScan;
};
static KeyboardState Keyboard;

// Ctrl-Break's stroke: the BIOS stores a zero word.
static bool IsBreakStroke(KeyStroke s) { return s.ch == 0 && s.scan == 0; }

static void PutStroke(KeyStroke s) {
    if (Keyboard.used == KeyboardBufferSize) return;  // full: the BIOS beeps and drops it
    Keyboard.buffer[(Keyboard.head + Keyboard.used) % KeyboardBufferSize] = s;
    Keyboard.used++;
}

void KeyboardPress(uint8_t make, uint8_t ch, bool typesStroke) {
    Keyboard.lastScanCode = make;
    if (typesStroke) PutStroke({ch, make});
}

void KeyboardRelease(uint8_t make) { Keyboard.lastScanCode = uint8_t(make | ReleaseBit); }

// As the BIOS does: the buffer is emptied first, so a full buffer cannot
// swallow the break.
void KeyboardCtrlBreak() {
    Keyboard.head = 0;
    Keyboard.used = 0;
    Keyboard.pendingExtended = false;
    PutStroke({0, 0});
}

void KeyboardReset() { Keyboard = KeyboardState{}; }

int KeyboardStrokesWaiting() { return Keyboard.used + (Keyboard.pendingExtended ? 1 : 0); }

uint8_t ReadScanCode() {
    BackendPollKeyboard(AccessScanCode);
    return Keyboard.lastScanCode;
}

bool KeyWaiting() {
    BackendPollKeyboard(AccessBuffer);
    return Keyboard.pendingExtended || Keyboard.used > 0;
}

uint8_t ReadKey() {
    if (Keyboard.pendingExtended) {
        Keyboard.pendingExtended = false;
        return Keyboard.pendingScan;
    }
    // The BIOS waits for a stroke when none is there. The backend takes the
    // host's events (or stops the program when no stroke can ever come), and
    // a read of the display status waits for the retrace bit's next change,
    // so that the wait sleeps instead of spinning.
    while (!KeyWaiting()) {
        BackendPollKeyboard(AccessWait);
        ReadDisplayStatus();
    }
    if (Keyboard.pendingExtended) return ReadKey();
    KeyStroke s = Keyboard.buffer[Keyboard.head];
    Keyboard.head = (Keyboard.head + 1) % KeyboardBufferSize;
    Keyboard.used--;
    if (IsBreakStroke(s)) {
        ConsoleWrite("^C\r\n", 4);
        ExitProgram(255);
    }
    if (s.ch == 0) {
        Keyboard.pendingExtended = true;
        Keyboard.pendingScan = s.scan;
    }
    return s.ch;
}
