// main.cpp - the program a person runs to play: the game in a window.
#include <unistd.h>

#include <string>

#include "game/game.h"
#include "platform/install.h"
#include "platform/platform.h"

int main() {
    ProgramName = "splash";
    // Started from a desktop menu the current folder holds no data files:
    // then the game plays with the installed ones.
    std::string folder = DefaultDataFolder();
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        // Stay here; the game then reports the file it cannot find.
    }
    RunGame();
}
