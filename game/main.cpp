// main.cpp - the program a person runs to play: the game in a window.
#include "game/game.h"
#include "platform/platform.h"

int main() {
    ProgramName = "splash";
    RunGame();
}
