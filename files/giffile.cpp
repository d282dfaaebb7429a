// giffile.cpp - checked animated GIF files (giffile.h), coded by giflib.
#include "files/giffile.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/outfile.h"
#include "files/quote.h"

// giflib hands over the bytes; they go through our own stream so that every
// write, the flush and the close are checked.
static int GifWrite(GifFileType* gif, const GifByteType* bytes, int length) {
    GifOutput& out = *static_cast<GifOutput*>(gif->UserData);
    if (out.abandoned) return length;  // a device written in place gets no trailer
    errno = 0;
    const size_t written = std::fwrite(bytes, 1, size_t(length), out.out.file);
    if (written != size_t(length) && out.writeErrno == 0) out.writeErrno = errno ? errno : EIO;
    return int(written);
}

static bool Failed(const GifOutput& out, std::string& error) {
    error = out.writeErrno ? WriteFailure(out.path, out.writeErrno)
                           : "cannot write " + ShownName(out.path) + ": " + GifErrorString(out.gif->Error);
    return false;
}

static bool OutOfMemory(const GifOutput& out, std::string& error) {
    error = "cannot write " + ShownName(out.path) + ": out of memory";
    return false;
}

bool GifCreate(GifOutput& out, const std::string& path, int width, int height, std::string& error) {
    out = GifOutput{};
    out.path = path;
    out.width = width;
    out.height = height;
    if (width < 1 || height < 1 || width > 65535 || height > 65535) {
        error =
            "cannot write " + ShownName(path) + ": a GIF of " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    if (!OutputOpen(out.out, path, error)) return false;
    int code = 0;
    out.gif = EGifOpen(&out, GifWrite, &code);
    if (!out.gif) {
        error = "cannot write " + ShownName(path) + ": " + GifErrorString(code);
        OutputDiscard(out.out);
        return false;
    }
    EGifSetGifVersion(out.gif, true);
    return true;
}

static ColorMapObject* ColourMap(const uint8_t* rgb) {
    GifColorType colours[256];
    for (int i = 0; i < 256; i++) colours[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
    return GifMakeMapObject(256, colours);
}

// The screen, with the first picture's colours as the file's, and the loop.
static bool StartScreen(GifOutput& out, const uint8_t* rgb, std::string& error) {
    ColorMapObject* map = ColourMap(rgb);
    if (!map) return OutOfMemory(out, error);
    const bool screen = EGifPutScreenDesc(out.gif, out.width, out.height, 8, 0, map) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!screen) return Failed(out, error);
    std::memcpy(out.fileRgb, rgb, sizeof out.fileRgb);
    const uint8_t netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const uint8_t loop[] = {1, 0, 0};  // for ever
    if (EGifPutExtensionLeader(out.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(out.gif, sizeof netscape, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(out.gif, sizeof loop, loop) == GIF_ERROR || EGifPutExtensionTrailer(out.gif) == GIF_ERROR)
        return Failed(out, error);
    out.started = true;
    return true;
}

// Shorter than this, browsers stretch a picture to 10 cs.
constexpr int64_t ShortestDelay = 2;

struct ChangedRect {
    int x, y, w, h;  // w == 0: nothing changed
};

static bool SameWord(const uint8_t* a, const uint8_t* b) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return x == y;
}

// Where pixels differ from what is shown, as one rectangle.
static ChangedRect FindChange(const GifOutput& out, const uint8_t* pixels) {
    const size_t row = size_t(out.width);
    const uint8_t* shown = out.shownPixels.data();
    int top = 0, bottom = out.height - 1;
    while (top <= bottom && std::memcmp(pixels + top * row, shown + top * row, row) == 0) top++;
    if (top > bottom) return {0, 0, 0, 0};
    while (std::memcmp(pixels + bottom * row, shown + bottom * row, row) == 0) bottom--;
    int left = out.width, right = -1;
    for (int y = top; y <= bottom; y++) {
        const uint8_t* a = pixels + y * row;
        const uint8_t* b = shown + y * row;
        int x = 0;
        while (x + 8 <= left && SameWord(a + x, b + x)) x += 8;
        while (x < left && a[x] == b[x]) x++;
        left = std::min(left, x);
        int r = out.width - 1;
        while (r - 8 >= right && SameWord(a + r - 7, b + r - 7)) r -= 8;
        while (r > right && a[r] == b[r]) r--;
        right = std::max(right, r);
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

static bool WritePending(GifOutput& out, std::string& error) {
    const int delay = int(out.pendingUntil - out.centiseconds);
    out.centiseconds = out.pendingUntil;
    out.pending = false;
    uint8_t* pixels = out.pendingPixels.data();
    const uint8_t* rgb = out.pendingRgb;
    if (!out.started && !StartScreen(out, rgb, error)) return false;

    // Over the same colours only the change is drawn; else the whole.
    ChangedRect rect = {0, 0, out.width, out.height};
    if (!out.shownPixels.empty() && std::memcmp(rgb, out.shownRgb, sizeof out.shownRgb) == 0) {
        rect = FindChange(out, pixels);
        if (rect.w == 0) rect = {0, 0, 1, 1};  // a picture of its own all the same: it keeps its time
    }

    // The picture stays in place under the next; delay in hundredths.
    GraphicsControlBlock control = {DISPOSE_DO_NOT, false, delay, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(out.gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR) return Failed(out, error);

    ColorMapObject* map = nullptr;
    if (std::memcmp(rgb, out.fileRgb, sizeof out.fileRgb) != 0 && !(map = ColourMap(rgb)))
        return OutOfMemory(out, error);
    bool written = EGifPutImageDesc(out.gif, rect.x, rect.y, rect.w, rect.h, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    const size_t row = size_t(out.width);
    // The rows as they lie in the picture (giflib masks them in place: ours to change).
    GifPixelType* line = pixels + size_t(rect.y) * row + size_t(rect.x);
    for (int y = 0; written && y < rect.h; y++, line += row) written = EGifPutLine(out.gif, line, rect.w) != GIF_ERROR;
    if (!written) return Failed(out, error);

    if (out.shownPixels.empty()) out.shownPixels.resize(row * size_t(out.height));
    for (int y = rect.y; y < rect.y + rect.h; y++)
        std::memcpy(out.shownPixels.data() + y * row + rect.x, pixels + y * row + rect.x, size_t(rect.w));
    std::memcpy(out.shownRgb, rgb, sizeof out.shownRgb);
    return true;
}

bool GifAddPicture(GifOutput& out, const uint8_t* pixels, const uint8_t* rgb, int64_t untilCentiseconds,
                   std::string& error) {
    const size_t size = size_t(out.width) * size_t(out.height);
    // The same picture again only stays longer, up to the longest delay a
    // picture can say (then it is a picture of its own).
    if (out.pending && untilCentiseconds - out.centiseconds <= 65535 &&
        std::memcmp(rgb, out.pendingRgb, sizeof out.pendingRgb) == 0 &&
        std::memcmp(pixels, out.pendingPixels.data(), size) == 0) {
        out.pendingUntil = untilCentiseconds;
        return true;
    }
    // A picture too short to show on its own replaces the waiting one.
    const bool replaces = out.pending && untilCentiseconds - out.pendingUntil < ShortestDelay;
    if (out.pending && !replaces && !WritePending(out, error)) return false;
    out.pendingPixels.assign(pixels, pixels + size);
    std::memcpy(out.pendingRgb, rgb, sizeof out.pendingRgb);
    out.pendingUntil = untilCentiseconds;
    out.pending = true;
    return true;
}

bool GifFinish(GifOutput& out, std::string& error) {
    if (!out.gif) return true;
    if (out.pending && !WritePending(out, error)) {
        GifAbandon(out);
        return false;
    }
    if (!out.started) {
        error = "cannot write " + ShownName(out.path) + ": no picture was shown";
        GifAbandon(out);
        return false;
    }
    // giflib writes the trailer and frees itself; the file stays ours.
    int code = 0;
    const bool closed = EGifCloseFile(out.gif, &code) != GIF_ERROR;
    out.gif = nullptr;
    if (!closed) {
        error = out.writeErrno ? WriteFailure(out.path, out.writeErrno)
                               : "cannot write " + ShownName(out.path) + ": " + GifErrorString(code);
        OutputDiscard(out.out);
        return false;
    }
    return OutputCommit(out.out, error);
}

void GifAbandon(GifOutput& out) {
    if (out.gif) {
        int code = 0;
        out.abandoned = true;
        EGifCloseFile(out.gif, &code);
        out.gif = nullptr;
    }
    out.pending = false;
    OutputDiscard(out.out);
}
