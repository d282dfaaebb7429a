// draw.h - single pixels and straight lines in the back buffer.
//
//   PutPixel(x, y, 4);                 // ignored outside the 320 x 200 frame
//   if (GetPixel(x, y) == 164) ...     // what lies there now
//   DrawLine(5, 164, 25, 150, 4);      // both end points included
#pragma once

#include <cstdint>

// What GetPixel gives outside the frame, except above its top edge, where
// the columns of the frame read as empty (0): a steep ball flies on up there
// and comes back. Anywhere else outside is solid, neither empty (0), water
// (164) nor a droplet (165), so a particle leaving by the left, the right or
// the bottom stops there.
constexpr uint8_t OffScreenColour = 255;

// Sets pixel (x, y) to colour when 0 <= x < 320 and 0 <= y < 200.
void PutPixel(int16_t x, int16_t y, uint8_t colour);
// The colour at (x, y); outside the frame 0 above the top edge, else OffScreenColour.
uint8_t GetPixel(int16_t x, int16_t y);
// Bresenham's line from (x1, y1) to (x2, y2), end points included, pixel by
// pixel through PutPixel. The same pixels whichever end comes first.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
