// image.cpp - the clipped, transparent copy of a picture.
#include "screen/image.h"

#include <cstddef>
#include <cstring>

#include "screen/display.h"

// The part of a picture that falls inside the frame: rows ty .. ty + n - 1,
// columns tx .. tx + m - 1, from the picture's byte at from.
struct VisiblePart {
    const uint8_t* from;
    size_t fromPitch;
    int32_t tx, ty, m, n;
};

static bool FindVisiblePart(int16_t x, int16_t y, uint16_t slot, VisiblePart& part) {
    if (slot >= 256) return false;  // beyond the table there is no picture
    const ImageSlot& image = ImageTable.slots[slot];
    const int32_t w = image.width, h = image.height;
    if (w == 0 || h == 0 || image.pixels == nullptr) return false;
    if (y > ScreenHeight - 1 || y < 1 - h || x < 1 - w || x > ScreenWidth - 1) return false;
    part.ty = y > 0 ? y : 0;
    part.tx = x > 0 ? x : 0;
    part.n = (y + h < ScreenHeight ? y + h : ScreenHeight) - part.ty;
    part.m = (x + w < ScreenWidth ? x + w : ScreenWidth) - part.tx;
    part.from = image.pixels + size_t(part.ty - y) * size_t(w) + size_t(part.tx - x);
    part.fromPitch = size_t(w);
    return true;
}

// Sixteen pixels at once, in the compilers' vector extension: SSE2 on x86,
// SIMD under -msimd128 in WebAssembly, whose compiler would not vectorise the
// byte loop, and plain words where neither is.
typedef uint8_t Pixels16 __attribute__((vector_size(16)));

void DrawImage(int16_t x, int16_t y, uint16_t slot) {
    VisiblePart part;
    if (!FindVisiblePart(x, y, slot, part)) return;
    const uint8_t* from = part.from;
    uint8_t* to = BackBuffer + part.ty * ScreenWidth + part.tx;
    const int32_t n = part.n, m = part.m;
    for (int32_t i = 0; i < n; i++) {
        // A select instead of a skipped store, so that the row is copied many
        // bytes at a time; a transparent byte keeps its old value.
        int32_t j = 0;
        for (; j + 16 <= m; j += 16) {
            Pixels16 s, old;
            std::memcpy(&s, from + j, 16);
            std::memcpy(&old, to + j, 16);
            const Pixels16 set = Pixels16(s != 0);
            const Pixels16 merged = (s & set) | (old & ~set);
            std::memcpy(to + j, &merged, 16);
        }
        for (; j < m; j++) {
            const uint8_t s = from[j];
            to[j] = s != 0 ? s : to[j];
        }
        if (i + 1 < n) {
            from += part.fromPitch;
            to += ScreenWidth;
        }
    }
}

void ClearBufferWithImage(int16_t x, int16_t y, uint16_t slot) {
    VisiblePart part;
    if (!FindVisiblePart(x, y, slot, part)) {
        ClearBuffer();
        return;
    }
    // Over zeros a transparent byte stays 0, which is the picture's own
    // byte: its visible rows are copied as they are.
    const size_t m = size_t(part.m);
    uint8_t* row = BackBuffer + part.ty * ScreenWidth;
    std::memset(BackBuffer, 0, size_t(part.ty) * ScreenWidth);
    if (m == size_t(ScreenWidth) && part.fromPitch == m) {
        std::memcpy(row, part.from, m * size_t(part.n));
    } else {
        for (int32_t i = 0; i < part.n; i++) {
            uint8_t* to = row + i * ScreenWidth;
            std::memset(to, 0, size_t(part.tx));
            std::memcpy(to + part.tx, part.from + size_t(i) * part.fromPitch, m);
            std::memset(to + part.tx + m, 0, ScreenWidth - part.tx - m);
        }
    }
    const int32_t below = part.ty + part.n;
    std::memset(BackBuffer + below * ScreenWidth, 0, size_t(ScreenHeight - below) * ScreenWidth);
}
