// game.h - start-up, the frame loop and the normal end.
//
// A program's main() sets up its platform backend, then calls RunGame(),
// which never returns: the game ends the process with its exit code.
#pragma once

// Seeds the random generator, loads the pictures, switches to graphics, loads
// and sets the palette, and marks the ball stopped so the first frame aims.
void StartGame();
// One frame: draw, aim or fly, splash, status line, show, wait for the retrace.
void RunFrame();
// StartGame, frames until Escape is the last scan code, DoneScreen, exit 0.
[[noreturn]] void RunGame();
