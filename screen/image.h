// image.h - drawing a loaded picture into the back buffer.
//
//   DrawImage(0, 165, 1);  // the channel, over the bottom of the frame
#pragma once

#include <cstdint>

// Copies the picture of ImageTable slot with its top-left pixel at (x, y),
// cut to the 320 x 200 frame. Pixels of colour 0 leave the buffer as it was.
// A slot without a picture (width or height 0) draws nothing.
void DrawImage(int16_t x, int16_t y, uint16_t slot);
// The same bytes as ClearBuffer() and then DrawImage(x, y, slot), in one
// pass over the buffer: the frame's background.
void ClearBufferWithImage(int16_t x, int16_t y, uint16_t slot);
