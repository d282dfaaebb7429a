// machine.cpp - the parts of the emulated PC that every backend shares: the
// VGA's colour table and the keyboard (controller port and BIOS buffer).
#include "platform/backend.h"
#include "platform/platform.h"

VgaState Vga = {ModeText, {}, 0, 0, 0};
uint8_t VideoMemory[ScreenBytes];

void WriteColourIndex(uint8_t index) {
    Vga.writeIndex = index;
    Vga.writeComponent = 0;
}

void WriteColourData(uint8_t component) {
    Vga.colourTable[Vga.writeIndex * 3 + Vga.writeComponent] = component & 0x3F;
    Vga.colourWrites++;
    if (++Vga.writeComponent == 3) {
        Vga.writeComponent = 0;
        Vga.writeIndex++;  // wraps from 255 to 0, as the DAC does
    }
}

// ---------------------------------------------------------------- keyboard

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

void KeyboardRelease(uint8_t make) { Keyboard.lastScanCode = uint8_t(make | 0x80); }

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
    // The BIOS waits for a stroke when none is there.
    while (!KeyWaiting()) {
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
