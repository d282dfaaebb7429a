// game.cpp - the program's start-up, its only loop and its normal end.
#include "game/game.h"

#include "game/particle.h"
#include "platform/platform.h"
#include "screen/display.h"

constexpr uint8_t ScanEscape = 1;

void StartGame() {
    Randomize();
    InitScreen();
    SetPalette();
    Particles[Ball].stopped = true;
}

void RunFrame() {
    ClearBuffer();
    ShowBuffer();
    WaitRetrace();
}

void RunGame() {
    StartGame();
    do {
        RunFrame();
    } while (ReadScanCode() != ScanEscape);
    DoneScreen();
    ExitProgram(0);
}
