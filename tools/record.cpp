// record.cpp - traces, PNGs and GIFs of the headless run.
#include "tools/record.h"

#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/trace.h"
#include "platform/convert.h"
#include "platform/platform.h"
#include "platform/pngfile.h"

struct Recorder {
    RecordOptions options;
    FILE* trace;
    GifFileType* gif;
    uint32_t lastFrame;
    uint32_t gifFramesKept;
    long gifCentiseconds;  // time written so far, in hundredths
};
static Recorder Rec;

// The frame rate of the VGA's 320x200 mode: 25.175 MHz / (800 x 449).
constexpr double FrameRate = 25175000.0 / (800.0 * 449.0);

bool WriteFramePng(const std::string& path, int scale) {
    const int w = ScreenWidth * scale, h = ScreenHeight * scale;
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t* colour = &Vga.colourTable[VideoMemory[(y / scale) * ScreenWidth + x / scale] * 3];
            uint8_t* out = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            for (int k = 0; k < 3; k++) out[k] = DacTo8Bit(colour[k]);
        }
    std::string error;
    return WriteRgbPng(path, w, h, rgb.data(), error);
}

static bool OpenGif(const std::string& path, std::string& error) {
    int code = 0;
    Rec.gif = EGifOpenFileName(path.c_str(), false, &code);
    if (!Rec.gif) {
        error = "cannot write " + path + ": " + GifErrorString(code);
        return false;
    }
    EGifSetGifVersion(Rec.gif, true);
    const int w = ScreenWidth * Rec.options.scale, h = ScreenHeight * Rec.options.scale;
    if (EGifPutScreenDesc(Rec.gif, w, h, 8, 0, nullptr) == GIF_ERROR) {
        error = "cannot write " + path;
        return false;
    }
    // Loop for ever, as animations on the web do.
    const uint8_t netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const uint8_t loop[] = {1, 0, 0};
    EGifPutExtensionLeader(Rec.gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(Rec.gif, sizeof netscape, netscape);
    EGifPutExtensionBlock(Rec.gif, sizeof loop, loop);
    EGifPutExtensionTrailer(Rec.gif);
    return true;
}

// Every second frame is kept; each shows for two game frames, rounded to
// hundredths so that the running total stays right (2 and 3 alternate).
static void AddGifFrame() {
    Rec.gifFramesKept++;
    long end = std::lround(Rec.gifFramesKept * 2 * 100.0 / FrameRate);
    int delay = int(end - Rec.gifCentiseconds);
    Rec.gifCentiseconds = end;

    GraphicsControlBlock gcb = {DISPOSAL_UNSPECIFIED, false, delay, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(Rec.gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);

    GifColorType colours[256];
    for (int i = 0; i < 256; i++)
        colours[i] = {DacTo8Bit(Vga.colourTable[i * 3]), DacTo8Bit(Vga.colourTable[i * 3 + 1]),
                      DacTo8Bit(Vga.colourTable[i * 3 + 2])};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    const int scale = Rec.options.scale;
    const int w = ScreenWidth * scale, h = ScreenHeight * scale;
    EGifPutImageDesc(Rec.gif, 0, 0, w, h, false, map);
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int y = 0; y < ScreenHeight; y++) {
        for (int x = 0; x < ScreenWidth; x++)
            for (int k = 0; k < scale; k++) line[size_t(x) * scale + k] = VideoMemory[y * ScreenWidth + x];
        for (int k = 0; k < scale; k++) EGifPutLine(Rec.gif, line.data(), w);
    }
    GifFreeMapObject(map);
}

bool RecordOpen(const RecordOptions& options, std::string& error) {
    Rec = Recorder{};
    Rec.options = options;
    if (Rec.options.scale < 1) Rec.options.scale = 1;
    if (options.tracePath == "-") {
        Rec.trace = stdout;
    } else if (!options.tracePath.empty()) {
        Rec.trace = std::fopen(options.tracePath.c_str(), "w");
        if (!Rec.trace) {
            error = "cannot write " + options.tracePath;
            return false;
        }
    }
    if (Rec.trace) std::setvbuf(Rec.trace, nullptr, _IOFBF, 1 << 16);
    if (!options.gifPath.empty() && !OpenGif(options.gifPath, error)) return false;
    return true;
}

void RecordFrame(uint32_t frame) {
    Rec.lastFrame = frame;
    if (Rec.trace) {
        char line[TraceLineMax];
        size_t length = WriteTraceLine(line, frame);
        line[length++] = '\n';
        std::fwrite(line, 1, length, Rec.trace);
    }
    if (Rec.gif && frame % 2 == 1) AddGifFrame();
    if (!Rec.options.framesDir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06u.png", unsigned(frame));
        if (!WriteFramePng(Rec.options.framesDir + name, Rec.options.scale)) {
            std::fprintf(stderr, "splash-headless: cannot write %s%s\n", Rec.options.framesDir.c_str(), name);
            Rec.options.framesDir.clear();
        }
    }
}

void RecordEnd() {
    if (Rec.trace) {
        std::fflush(Rec.trace);
        if (Rec.trace != stdout) std::fclose(Rec.trace);
        Rec.trace = nullptr;
    }
    if (Rec.gif) {
        int code = 0;
        EGifCloseFile(Rec.gif, &code);
        Rec.gif = nullptr;
    }
    if (!Rec.options.pngPath.empty() && Rec.lastFrame > 0) {
        if (!WriteFramePng(Rec.options.pngPath, Rec.options.scale))
            std::fprintf(stderr, "splash-headless: cannot write %s\n", Rec.options.pngPath.c_str());
        Rec.options.pngPath.clear();
    }
}
