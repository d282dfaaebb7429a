// game.cpp - the program's start-up, its only loop and its normal end.
#include "game/game.h"

#include "game/aim.h"
#include "game/datafiles.h"
#include "game/droplets.h"
#include "game/particle.h"
#include "game/status.h"
#include "imagefiles/loadimage.h"
#include "imagefiles/palette.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "screen/display.h"
#include "screen/image.h"

void StartGame() {
    Randomize();
    LoadImage(PointerFile);  // the first free slot: PointerSlot, never shown
    LoadImage(ChannelFile);  // the next one: ChannelSlot
    InitScreen();
    LoadPalette(PaletteFile);
    SetPalette();
    Particles[Ball].stopped = true;
}

void RunFrame() {
    ClearBufferWithImage(ChannelX, ChannelY, ChannelSlot);  // ClearBuffer, then DrawImage of the channel
    // The ball flies or the player aims, never both in one frame.
    if (Particles[Ball].stopped)
        AimAndLaunch();
    else
        StepParticle(Particles[Ball]);
    if (Particles[Ball].inWater) SpawnSplash();
    AdvanceDroplets();
    DrawStatusLine();  // last, so that nothing collides with the text
    ShowBuffer();
    WaitRetrace();
}

bool PlayFrame() {
    RunFrame();
    return ReadScanCode() != ScanEscape;
}

void EndGame() {
    DoneScreen();
    ExitProgram(0);
}

void RunGame() {
    StartGame();
    while (PlayFrame()) {
    }
    EndGame();
}
