// convert.cpp - palette lookups and scaling for the window.
#include "host/convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns palette indices into 32-bit or 24-bit pixels and stretches the 320x200 frame to other
// sizes. For a window, LayOutPicture chooses the rectangle and builds two scale axes,
// FindChangedRows compares the frame with the one shown, and DrawPicture scales changed rows
// across into p.rows, then down into the window. p.rows keeps coloured pixels between draws, so
// after a new layout or a new lut the next draw needs every row marked as changed. ScaleFrame is a
// separate path that stays in palette indices, and FrameRgb colours its result afterwards.
void ConvertRow(const uint8_t* src, uint32_t* out, int count, const uint32_t lut[256]) {
    for (int x = 0; x < count; x++) out[x] = lut[src[x]];
}

void ScaleRow(const uint8_t* src, uint32_t* out, int from, int to, const uint16_t* first, const uint16_t* second,
              const uint16_t* weight, const uint32_t lut[256]) {
    for (int o = from; o < to; o++) {
        const uint32_t a = lut[src[first[o]]];
        out[o] = weight[o] ? BlendPixels(a, lut[src[second[o]]], weight[o]) : a;
    }
}

PictureRect FitPicture(int width, int height) {
    int w, h;
    // Wider than 4:3, the height limits the picture, otherwise the width. The divisions round to
    // nearest: 1000x1000 gives h = 3002 / 4 = 750 at y 125.
    if (int64_t(width) * 3 >= int64_t(height) * 4) {
        h = height;
        w = std::min(width, (height * 4 + 1) / 3);
    } else {
        w = width;
        h = std::min(height, (width * 3 + 2) / 4);
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

PictureRect WholePicture(int width, int height) {
    // From the tallest factor down. Below 5 nothing passes the test, as fy * 5 is under 24 and no
    // fx matches exactly, so windows under 1000 rows get FitPicture.
    for (int fy = height / ScreenHeight; fy >= 1; fy--) {
        const int near = (fy * 5 + 3) / 6;  // 5/6 of fy, to nearest
        for (int fx : {near, fy * 5 / 6, near + 1}) {
            if (fx < 1 || int64_t(ScreenWidth) * fx > width) continue;
            // 4:3 means fx / fy = 5 / 6. For 4 by 5 the difference is 1, and 24 is not over 25, so
            // it passes.
            if (std::abs(fx * 6 - fy * 5) * 24 > fy * 5) continue;
            const int w = ScreenWidth * fx, h = ScreenHeight * fy;
            return {(width - w) / 2, (height - h) / 2, w, h};
        }
    }
    return FitPicture(width, height);
}

void DefaultWindowSize(int usableW, int usableH, int& w, int& h) {
    const int maxW = usableW * 9 / 10, maxH = usableH * 9 / 10;
    for (int k = 3; k >= 1; k--) {
        if (ScreenWidth * k <= maxW && 240 * k <= maxH) {
            w = ScreenWidth * k;
            h = 240 * k;
            return;
        }
    }
    // Not even 320x240 fits. The lower bounds of 3 and 4 keep the window at least 4x3.
    if (int64_t(maxW) * 3 >= int64_t(maxH) * 4) {
        h = std::max(maxH, 3);
        w = h * 4 / 3;
    } else {
        w = std::max(maxW, 4);
        h = w * 3 / 4;
    }
}

void BuildScaleAxis(ScaleAxis& axis, int length, int source) {
    const int factor = std::max(1, length / source);
    const int inner = source * factor;  // the whole-factor enlargement
    axis.first.assign(length, 0);
    axis.second.assign(length, 0);
    axis.weight.assign(length, 0);
    for (int o = 0; o < length; o++) {
        // Pixel centres mapped onto the enlargement. With length 800 and source 320, inner is 640
        // and o = 2 gives u = 1.5: halfway between enlarged pixels 1 and 2, so source 0 and 1
        // blend at 128.
        const double u = std::max(0.0, (o + 0.5) * inner / length - 0.5);
        const int i0 = std::min(int(u), inner - 1);
        const int i1 = std::min(i0 + 1, inner - 1);
        const int w = int(std::lround((u - i0) * 256));
        const int s0 = i0 / factor, s1 = i1 / factor;
        const bool blend = s0 != s1 && w > 0;
        // Rounding can bring w to 256, which is past the weight's range; the second pixel is then
        // shown alone.
        axis.first[o] = uint16_t(w >= 256 ? s1 : s0);
        axis.second[o] = uint16_t(blend && w < 256 ? s1 : axis.first[o]);
        axis.weight[o] = uint16_t(blend && w < 256 ? w : 0);
    }
}

void LayOutPicture(WindowPicture& p, int width, int height, bool fill) {
    p.width = width;
    p.height = height;
    p.picture = fill ? FitPicture(width, height) : WholePicture(width, height);
    BuildScaleAxis(p.across, p.picture.w, ScreenWidth);
    BuildScaleAxis(p.down, p.picture.h, ScreenHeight);
    p.rows.assign(size_t(ScreenHeight) * p.picture.w, 0);
}

void FindChangedRows(const uint8_t* frame, const uint8_t* shown, bool all, ChangedRows& changed) {
    // An empty range to start from, which stays x0 >= x1 when no row differs.
    changed.x0 = ScreenWidth;
    changed.x1 = 0;
    for (int y = 0; y < ScreenHeight; y++) {
        const uint8_t* now = frame + y * ScreenWidth;
        const uint8_t* before = shown + y * ScreenWidth;
        int x0 = 0, x1 = ScreenWidth;
        if (!all) {
            // The two scans below have no bounds test; they stop because this comparison found a
            // difference.
            if (std::memcmp(now, before, ScreenWidth) == 0) {
                changed.row[y] = false;
                continue;
            }
            while (now[x0] == before[x0]) x0++;
            while (now[x1 - 1] == before[x1 - 1]) x1--;
        }
        changed.row[y] = true;
        changed.x0 = std::min(changed.x0, x0);
        changed.x1 = std::max(changed.x1, x1);
    }
}

void DrawPicture(WindowPicture& p, const uint8_t* frame, const ChangedRows& changed, const uint32_t lut[256],
                 uint8_t* pixels, int pitch, bool clear, uint32_t black, std::vector<PictureRect>& runs) {
    runs.clear();
    // This blackens the picture too, so a caller that clears must also pass every row as changed.
    if (clear)
        for (int y = 0; y < p.height; y++)
            std::fill_n(reinterpret_cast<uint32_t*>(pixels + size_t(y) * pitch), p.width, black);
    if (changed.x0 >= changed.x1) return;
    const PictureRect& pic = p.picture;
    const int w = pic.w;
    const uint16_t* first = p.across.first.data();
    const uint16_t* second = p.across.second.data();
    const uint16_t* weight = p.across.weight.data();
    // Only what changed is scaled and sent: the needle and the status line
    // are a small part of the picture.
    int ox0 = w, ox1 = 0;  // the window columns that show the changed source columns
    for (int o = 0; o < w; o++) {
        // A blended column shows two source columns, so it counts when either lies in the changed
        // range.
        if (second[o] < changed.x0 || first[o] >= changed.x1) continue;
        ox0 = std::min(ox0, o);
        ox1 = o + 1;
    }
    if (ox0 >= ox1) return;
    // Scaled before any window row is drawn, as a window row may blend two source rows, one of
    // them kept from an earlier draw.
    for (int y = 0; y < ScreenHeight; y++)
        if (changed.row[y])
            ScaleRow(frame + y * ScreenWidth, &p.rows[size_t(y) * w], ox0, ox1, first, second, weight, lut);
    const int span = ox1 - ox0;
    for (int oy = 0; oy < pic.h; oy++) {
        const int s0 = p.down.first[oy], s1 = p.down.second[oy];
        const uint32_t wy = p.down.weight[oy];
        if (!changed.row[s0] && !(wy && changed.row[s1])) continue;
        // pitch is in bytes and is added before the cast; the columns are added after it, in
        // pixels.
        uint32_t* dst = reinterpret_cast<uint32_t*>(pixels + size_t(pic.y + oy) * pitch) + pic.x + ox0;
        const uint32_t* a = &p.rows[size_t(s0) * w + ox0];
        if (wy == 0) {
            std::memcpy(dst, a, size_t(span) * 4);
        } else {
            const uint32_t* b = &p.rows[size_t(s1) * w + ox0];
            for (int x = 0; x < span; x++) dst[x] = BlendPixels(a[x], b[x], wy);
        }
        // Adjoining window rows join one rectangle: at five rows per source row, one changed
        // source row gives a single run of height 5.
        if (!runs.empty() && runs.back().y + runs.back().h == pic.y + oy)
            runs.back().h++;
        else
            runs.push_back({pic.x + ox0, pic.y + oy, span, 1});
    }
}

void ColourTableRgb(uint8_t rgb[768]) {
    for (int i = 0; i < 768; i++) rgb[i] = DacTo8Bit(Vga.colourTable[i]);
}

// The shifts must leave the top byte free, as alpha is set there.
void ColourTablePixels(uint32_t lut[256], int redShift, int greenShift, int blueShift) {
    uint8_t rgb[768];
    ColourTableRgb(rgb);
    for (int i = 0; i < 256; i++)
        lut[i] = 0xFF000000u | uint32_t(rgb[i * 3]) << redShift | uint32_t(rgb[i * 3 + 1]) << greenShift |
                 uint32_t(rgb[i * 3 + 2]) << blueShift;
}

void IndexedToRgb(const uint8_t* indices, size_t count, const uint8_t colourTable[768], uint8_t* rgb) {
    for (size_t i = 0; i < count; i++)
        for (int k = 0; k < 3; k++) rgb[i * 3 + size_t(k)] = DacTo8Bit(colourTable[indices[i] * 3 + k]);
}

// The axes of the last size asked for: a GIF asks for one size, every picture.
struct FrameScaling {
    int width, height;
    ScaleAxis across, down;
};
// One per thread, so threads scaling different sizes don't replace each other's axes.
static thread_local FrameScaling LastScaling;

void ScaleFrame(const uint8_t* frame, int width, int height, std::vector<uint8_t>& out) {
    FrameScaling& s = LastScaling;
    if (s.width != width || s.height != height || s.across.first.empty()) {
        BuildScaleAxis(s.across, width, ScreenWidth);
        BuildScaleAxis(s.down, height, ScreenHeight);
        s.width = width;
        s.height = height;
    }
    out.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; y++) {
        uint8_t* to = &out[size_t(y) * width];
        if (y > 0 && s.down.first[y] == s.down.first[y - 1]) {
            std::memcpy(to, to - width, size_t(width));  // a row enlarged: the one above again
            continue;
        }
        // The second pixel and its weight go unused: a mix of two palette indices would be an
        // unrelated colour.
        const uint8_t* row = frame + s.down.first[y] * ScreenWidth;
        if (width == ScreenWidth) {
            std::memcpy(to, row, ScreenWidth);
            continue;
        }
        for (int x = 0; x < width; x++) to[x] = row[s.across.first[x]];
    }
}

std::vector<uint8_t> FrameRgb(const uint8_t* frame, int width, int height) {
    std::vector<uint8_t> scaled;
    ScaleFrame(frame, width, height, scaled);
    std::vector<uint8_t> rgb(scaled.size() * 3);
    IndexedToRgb(scaled.data(), scaled.size(), Vga.colourTable, rgb.data());
    return rgb;
}
