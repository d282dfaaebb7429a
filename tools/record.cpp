// record.cpp - traces, PNGs and GIFs of the headless run.
#include "tools/record.h"

#if SPLASH_PICTURES
#include <gif_lib.h>
#endif
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/aim.h"
#include "game/particle.h"
#include "platform/convert.h"
#include "platform/platform.h"
#if SPLASH_PICTURES
#include "tools/pngfile.h"
#else
// A build without libpng and giflib (MinGW): traces only, pictures refused.
typedef void GifFileType;
#endif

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

// The trace is written for every frame, so a line is put together in one
// buffer without allocating, and a stored value's text is made again only
// when the value has changed since the last line: most fields of most
// frames are the same as in the frame before.
constexpr size_t TraceLineMax = 4096;  // a line is under 3,000 bytes: 107 numbers of 24 characters at most

struct TraceWriter {
    char* at;
    char* end;
};

static void Put(TraceWriter& w, const char* text, size_t length) {
    std::memcpy(w.at, text, length);
    w.at += length;
}

template <size_t N>
static void PutText(TraceWriter& w, const char (&text)[N]) {
    Put(w, text, N - 1);
}

static void PutInt(TraceWriter& w, long value) { w.at = std::to_chars(w.at, w.end, value).ptr; }

struct RealText {
    bool made;
    Real48 value;
    uint8_t length;
    char text[32];
};

// One for each stored value of a line: angle, power, then x, y, vx, vy, ay of each particle.
static RealText RealTexts[2 + ParticleCount * 5];

// The shortest text that reads back as the same double.
static void PutReal(TraceWriter& w, RealText& cache, Real48 r) {
    if (!cache.made || std::memcmp(cache.value.bytes, r.bytes, sizeof r.bytes) != 0) {
        const auto result = std::to_chars(cache.text, cache.text + sizeof cache.text, ToDouble(r));
        cache.length = uint8_t(result.ptr - cache.text);
        cache.value = r;
        cache.made = true;
    }
    Put(w, cache.text, cache.length);
}

static size_t WriteTraceLine(char* line, uint32_t frame) {
    TraceWriter w = {line, line + TraceLineMax};
    RealText* cache = RealTexts;
    PutText(w, "{\"frame\":");
    PutInt(w, long(frame));
    PutText(w, ",\"angle\":");
    PutReal(w, *cache++, Angle);
    PutText(w, ",\"power\":");
    PutReal(w, *cache++, Power);
    PutText(w, ",\"swing\":");
    PutInt(w, SwingCounter);
    PutText(w, ",\"powerStep\":");
    PutInt(w, PowerStep);
    PutText(w, ",\"angleLocked\":");
    PutText(w, AngleLocked ? "1" : "0");
    PutText(w, ",\"powerLocked\":");
    PutText(w, PowerLocked ? "1" : "0");
    PutText(w, ",\"p\":[");
    for (int i = 0; i < ParticleCount; i++) {
        const Particle& p = Particles[i];
        if (i) PutText(w, ",");
        PutText(w, "[");
        for (Real48 r : {p.x, p.y, p.vx, p.vy, p.ay}) {
            PutReal(w, *cache++, r);
            PutText(w, ",");
        }
        PutInt(w, p.colour);
        PutText(w, p.stopped ? ",1" : ",0");
        PutText(w, p.inWater ? ",1]" : ",0]");
    }
    PutText(w, "]}");
    return size_t(w.at - line);
}

std::string TraceLine(uint32_t frame) {
    char line[TraceLineMax];
    return std::string(line, WriteTraceLine(line, frame));
}

#if SPLASH_PICTURES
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
#else
bool WriteFramePng(const std::string&, int) { return false; }
static bool OpenGif(const std::string&, std::string&) { return false; }
static void AddGifFrame() {}
#endif

bool RecordOpen(const RecordOptions& options, std::string& error) {
    Rec = Recorder{};
    Rec.options = options;
    if (Rec.options.scale < 1) Rec.options.scale = 1;
#if !SPLASH_PICTURES
    if (!options.pngPath.empty() || !options.gifPath.empty() || !options.framesDir.empty()) {
        error = "--png, --gif and --frames-dir are not in this build (it has no libpng and giflib)";
        return false;
    }
#endif
    // Binary, so that a trace has the same bytes on every system.
    if (options.tracePath == "-") {
        Rec.trace = stdout;
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
    } else if (!options.tracePath.empty()) {
        Rec.trace = std::fopen(options.tracePath.c_str(), "wb");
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
#if SPLASH_PICTURES
    if (Rec.gif) {
        int code = 0;
        EGifCloseFile(Rec.gif, &code);
        Rec.gif = nullptr;
    }
#endif
    if (!Rec.options.pngPath.empty() && Rec.lastFrame > 0) {
        if (!WriteFramePng(Rec.options.pngPath, Rec.options.scale))
            std::fprintf(stderr, "splash-headless: cannot write %s\n", Rec.options.pngPath.c_str());
        Rec.options.pngPath.clear();
    }
}
