// giffile.cpp - checked animated GIF files (giffile.h).
#include "files/giffile.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>

#include "files/outfile.h"
#include "files/quote.h"

// giflib hands over the bytes; they go through our own stream so that every
// write, the flush and the close are checked, and the file has the usual mode.
static int GifWrite(GifFileType* gif, const GifByteType* bytes, int length) {
    GifOutput& out = *static_cast<GifOutput*>(gif->UserData);
    errno = 0;
    const size_t written = std::fwrite(bytes, 1, size_t(length), out.file);
    if (written != size_t(length)) out.writeErrno = errno;
    return int(written);
}

static bool Failed(const GifOutput& out, std::string& error) {
    error = WriteFailure(out.path, out.writeErrno);
    return false;
}

bool GifCreate(GifOutput& out, const std::string& path, int width, int height, std::string& error) {
    out = GifOutput{};
    out.path = path;
    out.width = width;
    out.height = height;
    out.file = CreateOutput(path, error);
    if (!out.file) return false;
    int code = 0;
    out.gif = EGifOpen(&out, GifWrite, &code);
    if (!out.gif) {
        error = "cannot write " + ShownName(path) + ": " + GifErrorString(code);
        return false;
    }
    EGifSetGifVersion(out.gif, true);
    if (EGifPutScreenDesc(out.gif, width, height, 8, 0, nullptr) == GIF_ERROR) return Failed(out, error);
    const uint8_t netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const uint8_t loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(out.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(out.gif, sizeof netscape, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(out.gif, sizeof loop, loop) == GIF_ERROR || EGifPutExtensionTrailer(out.gif) == GIF_ERROR)
        return Failed(out, error);
    return true;
}

// Shorter than this, browsers stretch a picture to 10 cs.
constexpr int64_t ShortestDelay = 2;

static bool WritePending(GifOutput& out, std::string& error) {
    const int delay = int(out.pendingUntil - out.centiseconds);
    out.centiseconds = out.pendingUntil;
    out.pending = false;

    GraphicsControlBlock gcb = {DISPOSAL_UNSPECIFIED, false, delay, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(out.gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR) return Failed(out, error);

    GifColorType colours[256];
    const uint8_t* rgb = out.pendingRgb;
    for (int i = 0; i < 256; i++) colours[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    if (!map) {
        error = "cannot write " + ShownName(out.path) + ": out of memory";
        return false;
    }
    bool ok = EGifPutImageDesc(out.gif, 0, 0, out.width, out.height, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    GifPixelType* line = out.pendingPixels.data();
    for (int y = 0; ok && y < out.height; y++, line += out.width)
        ok = EGifPutLine(out.gif, line, out.width) != GIF_ERROR;
    return ok || Failed(out, error);
}

bool GifAddPicture(GifOutput& out, const uint8_t* pixels, const uint8_t* rgb, int64_t untilCentiseconds,
                   std::string& error) {
    // A picture too short to show on its own replaces the waiting one.
    const bool replaces = out.pending && untilCentiseconds - out.pendingUntil < ShortestDelay;
    if (out.pending && !replaces && !WritePending(out, error)) return false;
    out.pendingPixels.assign(pixels, pixels + size_t(out.width) * size_t(out.height));
    std::memcpy(out.pendingRgb, rgb, sizeof out.pendingRgb);
    out.pendingUntil = untilCentiseconds;
    out.pending = true;
    return true;
}

bool GifFinish(GifOutput& out, std::string& error) {
    if (out.pending && !WritePending(out, error)) {
        GifAbandon(out);
        return false;
    }
    int code = 0;
    const bool closed = EGifCloseFile(out.gif, &code) != GIF_ERROR;
    out.gif = nullptr;
    FILE* file = out.file;
    out.file = nullptr;
    if (!FinishOutput(file, out.path, error)) return false;
    if (!closed) {
        error = "cannot write " + ShownName(out.path) + ": " + GifErrorString(code);
        return false;
    }
    return true;
}

void GifAbandon(GifOutput& out) {
    if (out.gif) {
        int code = 0;
        EGifCloseFile(out.gif, &code);
        out.gif = nullptr;
    }
    if (out.file) std::fclose(out.file);
    out.file = nullptr;
}
