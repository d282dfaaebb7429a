// vga.cpp - the VGA's video memory and colour table, the same for every backend.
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
