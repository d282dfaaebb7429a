// record.cpp - traces, PNGs and GIFs of the headless run.
#include "tools/record.h"

#include <gif_lib.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/trace.h"
#include "platform/convert.h"
#include "platform/pacing.h"
#include "platform/platform.h"
#include "tools/toolkit.h"

struct Recorder {
    RecordOptions options;
    FILE* trace;
    FILE* png;     // made at the start, so that a path that cannot be is refused then
    bool pngMade;  // it did not exist before: removed again when no frame was shown
    FILE* gifFile;
    GifFileType* gif;
    int gifErrno;  // why the last write to gifFile failed
    uint32_t lastFrame;
    uint32_t gifLastFrame;    // the frame the GIF's last picture shows
    int64_t gifCentiseconds;  // time written so far, in hundredths
};
static Recorder Rec;

// The current picture through the colour table, each pixel scale x scale.
static std::vector<uint8_t> FrameRgb(int scale) {
    const int w = ScreenWidth * scale, h = ScreenHeight * scale;
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t* colour = &Vga.colourTable[VideoMemory[(y / scale) * ScreenWidth + x / scale] * 3];
            uint8_t* out = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            for (int k = 0; k < 3; k++) out[k] = DacTo8Bit(colour[k]);
        }
    return rgb;
}

bool WriteFramePng(const std::string& path, int scale, std::string& error) {
    return WriteRgbPng(path, ScreenWidth * scale, ScreenHeight * scale, FrameRgb(scale).data(), error);
}

// giflib hands over the bytes; they go through our own stream so that every
// write, the flush and the close are checked, and the file has the usual mode.
static int GifWrite(GifFileType* gif, const GifByteType* bytes, int length) {
    errno = 0;
    const size_t written = std::fwrite(bytes, 1, size_t(length), static_cast<FILE*>(gif->UserData));
    if (written != size_t(length)) Rec.gifErrno = errno;
    return int(written);
}

static bool GifFailed(std::string& error) {
    const std::string& path = Rec.options.gifPath;
    error = "cannot write " + path + ": " + (Rec.gifErrno != 0 ? ErrnoText(Rec.gifErrno) : "write error");
    return false;
}

static bool OpenGif(std::string& error) {
    Rec.gifFile = CreateOutput(Rec.options.gifPath, error);
    if (!Rec.gifFile) return false;
    int code = 0;
    Rec.gif = EGifOpen(Rec.gifFile, GifWrite, &code);
    if (!Rec.gif) {
        error = "cannot write " + Rec.options.gifPath + ": " + GifErrorString(code);
        return false;
    }
    EGifSetGifVersion(Rec.gif, true);
    const int w = ScreenWidth * Rec.options.scale, h = ScreenHeight * Rec.options.scale;
    if (EGifPutScreenDesc(Rec.gif, w, h, 8, 0, nullptr) == GIF_ERROR) return GifFailed(error);
    // Loop for ever, as animations on the web do.
    const uint8_t netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const uint8_t loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(Rec.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(Rec.gif, sizeof netscape, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(Rec.gif, sizeof loop, loop) == GIF_ERROR || EGifPutExtensionTrailer(Rec.gif) == GIF_ERROR)
        return GifFailed(error);
    return true;
}

// How long so many frames last at the VGA's own rate, in hundredths of a
// second, rounded.
static int64_t FrameCentiseconds(int64_t frames) {
    return (frames * DotsPerFrame * 200 + DotClockHz) / (2 * DotClockHz);
}

// The current picture as frame's picture of the GIF. It shows until the end
// of frame + 1: every second frame is kept, so a picture stands for its frame
// and the next one; the delays, rounded to hundredths so that the running
// total stays right, alternate between 2 and 3.
static bool AddGifFrame(uint32_t frame, std::string& error) {
    Rec.gifLastFrame = frame;
    const int64_t end = FrameCentiseconds(int64_t(frame) + 1);
    const int delay = int(end - Rec.gifCentiseconds);
    Rec.gifCentiseconds = end;

    GraphicsControlBlock gcb = {DISPOSAL_UNSPECIFIED, false, delay, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(Rec.gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR) return GifFailed(error);

    GifColorType colours[256];
    for (int i = 0; i < 256; i++)
        colours[i] = {DacTo8Bit(Vga.colourTable[i * 3]), DacTo8Bit(Vga.colourTable[i * 3 + 1]),
                      DacTo8Bit(Vga.colourTable[i * 3 + 2])};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    if (!map) {
        error = "cannot write " + Rec.options.gifPath + ": out of memory";
        return false;
    }
    const int scale = Rec.options.scale;
    const int w = ScreenWidth * scale, h = ScreenHeight * scale;
    bool ok = EGifPutImageDesc(Rec.gif, 0, 0, w, h, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int y = 0; ok && y < ScreenHeight; y++) {
        for (int x = 0; x < ScreenWidth; x++)
            for (int k = 0; k < scale; k++) line[size_t(x) * scale + k] = VideoMemory[y * ScreenWidth + x];
        for (int k = 0; ok && k < scale; k++) ok = EGifPutLine(Rec.gif, line.data(), w) != GIF_ERROR;
    }
    return ok || GifFailed(error);
}

bool RecordOpen(const RecordOptions& options, std::string& error) {
    Rec = Recorder{};
    Rec.options = options;
    if (Rec.options.scale < 1) Rec.options.scale = 1;
    if (options.tracePath == "-") {
        Rec.trace = stdout;
    } else if (!options.tracePath.empty()) {
        Rec.trace = CreateOutput(options.tracePath, error);
        if (!Rec.trace) return false;
    }
    if (Rec.trace) std::setvbuf(Rec.trace, nullptr, _IOFBF, 1 << 16);
    if (!options.pngPath.empty()) {
        struct stat info;
        Rec.pngMade = stat(options.pngPath.c_str(), &info) != 0 && errno == ENOENT;
        Rec.png = CreateOutput(options.pngPath, error);
        if (!Rec.png) return false;
    }
    if (!options.gifPath.empty() && !OpenGif(error)) return false;
    return true;
}

bool RecordFrame(uint32_t frame, std::string& error) {
    Rec.lastFrame = frame;
    if (Rec.trace) {
        char line[TraceLineMax];
        size_t length = WriteTraceLine(line, frame);
        line[length++] = '\n';
        errno = 0;
        if (std::fwrite(line, 1, length, Rec.trace) != length) {
            const std::string path = Rec.trace == stdout ? "the standard output" : Rec.options.tracePath;
            error = "cannot write " + path + ": " + (errno != 0 ? ErrnoText(errno) : "write error");
            return false;
        }
    }
    if (Rec.gif && frame % 2 == 1 && !AddGifFrame(frame, error)) return false;
    if (!Rec.options.framesDir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06u.png", unsigned(frame));
        if (!WriteFramePng(Rec.options.framesDir + name, Rec.options.scale, error)) return false;
    }
    return true;
}

bool RecordEnd(std::string& error) {
    if (Rec.trace) {
        FILE* trace = Rec.trace;
        Rec.trace = nullptr;
        if (!FinishOutput(trace, trace == stdout ? "the standard output" : Rec.options.tracePath, error)) return false;
    }
    if (Rec.gif) {
        // The GIF ends on the last picture shown, kept or not.
        if (Rec.lastFrame > Rec.gifLastFrame && !AddGifFrame(Rec.lastFrame, error)) return false;
        int code = 0;
        const bool closed = EGifCloseFile(Rec.gif, &code) != GIF_ERROR;
        Rec.gif = nullptr;
        FILE* file = Rec.gifFile;
        Rec.gifFile = nullptr;
        if (!FinishOutput(file, Rec.options.gifPath, error)) return false;
        if (!closed) {
            error = "cannot write " + Rec.options.gifPath + ": " + GifErrorString(code);
            return false;
        }
    }
    if (Rec.png) {
        FILE* png = Rec.png;
        Rec.png = nullptr;
        if (Rec.lastFrame == 0) {
            // No frame was shown: nothing to picture.
            std::fclose(png);
            if (Rec.pngMade) std::remove(Rec.options.pngPath.c_str());
            return true;
        }
        const int scale = Rec.options.scale;
        const bool written = WriteRgbPng(png, Rec.options.pngPath, ScreenWidth * scale, ScreenHeight * scale,
                                         FrameRgb(scale).data(), error);
        if (!written) {
            std::fclose(png);
            return false;
        }
        if (!FinishOutput(png, Rec.options.pngPath, error)) return false;
    }
    return true;
}

void RecordAbandon() {
    if (Rec.trace && Rec.trace != stdout) std::fclose(Rec.trace);
    Rec.trace = nullptr;
    if (Rec.gif) {
        int code = 0;
        EGifCloseFile(Rec.gif, &code);
        Rec.gif = nullptr;
    }
    if (Rec.gifFile) std::fclose(Rec.gifFile);
    Rec.gifFile = nullptr;
    if (Rec.png) {
        std::fclose(Rec.png);
        if (Rec.pngMade) std::remove(Rec.options.pngPath.c_str());
        Rec.png = nullptr;
    }
}
