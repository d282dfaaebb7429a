// game.h - start-up, the frame loop and the normal end.
//
// A program's main() sets up its platform backend, then calls RunGame(),
// which never returns: the game ends the process with its exit code.
#pragma once

#include <cstdint>

// The pictures of the start-up: the pointer is loaded into slot 0 and never
// shown; the channel, in slot 1, is drawn every frame with its top-left
// corner at (ChannelX, ChannelY).
constexpr uint8_t PointerSlot = 0;
constexpr uint8_t ChannelSlot = 1;
constexpr int16_t ChannelX = 0;
constexpr int16_t ChannelY = 165;

// Seeds the random generator, loads the pictures, switches to graphics, loads
// and sets the palette, and marks the ball stopped so the first frame aims.
void StartGame();
// One frame: draw, aim or fly, splash, status line, show, wait for the retrace.
void RunFrame();
// One frame and its Escape test: false when Escape is the last scan code.
bool PlayFrame();
// The normal end: DoneScreen, exit 0.
[[noreturn]] void EndGame();
// StartGame, PlayFrame until it is false, EndGame. A host that is called
// back once per display refresh (the page) calls the three itself.
[[noreturn]] void RunGame();
