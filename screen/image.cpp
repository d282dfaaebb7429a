// image.cpp - the clipped, transparent copy of a picture.
#include "screen/image.h"

#include <cstddef>

#include "screen/display.h"

void DrawImage(int16_t x, int16_t y, uint16_t slot) {
    if (slot >= 256) return;  // beyond the table there is no picture
    const ImageSlot& image = ImageTable.slots[slot];
    const int32_t w = image.width, h = image.height;
    if (w == 0 || h == 0 || image.pixels == nullptr) return;
    if (y > ScreenHeight - 1 || y < 1 - h || x < 1 - w || x > ScreenWidth - 1) return;

    // The visible part, settled once: rows ty .. ty + n - 1, columns tx .. tx + m - 1.
    const int32_t ty = y > 0 ? y : 0;
    const int32_t tx = x > 0 ? x : 0;
    const int32_t n = (y + h < ScreenHeight ? y + h : ScreenHeight) - ty;
    const int32_t m = (x + w < ScreenWidth ? x + w : ScreenWidth) - tx;

    const uint8_t* from = image.pixels + size_t(ty - y) * size_t(w) + size_t(tx - x);
    uint8_t* to = BackBuffer + ty * ScreenWidth + tx;
    const size_t fromSkip = size_t(w - m), toSkip = size_t(ScreenWidth - m);
    for (int32_t i = 0; i < n; i++) {
        // A select instead of a skipped store, so that the row is copied many
        // bytes at a time; a transparent byte gets its old value back.
        for (int32_t j = 0; j < m; j++) {
            const uint8_t s = from[j];
            to[j] = s != 0 ? s : to[j];
        }
        if (i + 1 < n) {
            from += size_t(m) + fromSkip;
            to += size_t(m) + toSkip;
        }
    }
}
