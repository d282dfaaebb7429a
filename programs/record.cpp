// record.cpp - PNGs and GIFs of the headless run.
#include "programs/record.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/giffile.h"
#include "files/outfile.h"
#include "files/pngfile.h"
#include "host/convert.h"
#include "host/pacing.h"
#include "platform/platform.h"

struct Recorder {
    RecordOptions options;
    FILE* png;     // made at the start, so that a path that cannot be is refused then
    bool pngMade;  // it did not exist before: removed again when no frame was shown
    GifOutput gif;
    bool gifOpen;
    std::vector<uint8_t> gifPicture;
    uint32_t lastFrame;
    uint32_t gifLastFrame;  // the frame the GIF's last picture shows
};
static Recorder Rec;

// The current picture through the colour table, each pixel scale x scale.
static std::vector<uint8_t> ScaledFrameRgb(int scale) {
    return FrameRgb(VideoMemory, ScreenWidth * scale, ScreenHeight * scale);
}

bool WriteFramePng(const std::string& path, int scale, std::string& error) {
    return WriteRgbPng(path, ScreenWidth * scale, ScreenHeight * scale, ScaledFrameRgb(scale).data(), error);
}

// The current picture, each pixel scale x scale, as the GIF's next one: it
// shows until the end of frame + 1. Every second frame is kept, so a picture
// stands for its frame and the next one.
static bool AddGifFrame(uint32_t frame, std::string& error) {
    Rec.gifLastFrame = frame;
    const int scale = Rec.options.scale;
    ScaleFrame(VideoMemory, ScreenWidth * scale, ScreenHeight * scale, Rec.gifPicture);
    uint8_t rgb[768];
    ColourTableRgb(rgb);
    return GifAddPicture(Rec.gif, Rec.gifPicture.data(), rgb, FrameCentiseconds(frame + 1), error);
}

bool RecordOpen(const RecordOptions& options, std::string& error) {
    Rec = Recorder{};
    Rec.options = options;
    if (Rec.options.scale < 1) Rec.options.scale = 1;
    if (!options.pngPath.empty()) {
        struct stat info;
        Rec.pngMade = stat(options.pngPath.c_str(), &info) != 0 && errno == ENOENT;
        Rec.png = CreateOutput(options.pngPath, error);
        if (!Rec.png) return false;
    }
    if (!options.gifPath.empty()) {
        Rec.gifOpen = true;
        if (!GifCreate(Rec.gif, options.gifPath, ScreenWidth * Rec.options.scale, ScreenHeight * Rec.options.scale,
                       error))
            return false;
    }
    return true;
}

bool RecordFrame(uint32_t frame, std::string& error) {
    Rec.lastFrame = frame;
    if (Rec.gifOpen && frame % 2 == 1 && !AddGifFrame(frame, error)) return false;
    if (!Rec.options.framesDir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06u.png", unsigned(frame));
        if (!WriteFramePng(Rec.options.framesDir + name, Rec.options.scale, error)) return false;
    }
    return true;
}

bool RecordEnd(std::string& error) {
    if (Rec.gifOpen) {
        // The GIF ends on the last picture shown, kept or not.
        if (Rec.lastFrame > Rec.gifLastFrame && !AddGifFrame(Rec.lastFrame, error)) return false;
        Rec.gifOpen = false;
        if (!GifFinish(Rec.gif, error)) return false;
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
                                         ScaledFrameRgb(scale).data(), error);
        if (!written) {
            std::fclose(png);
            return false;
        }
        if (!FinishOutput(png, Rec.options.pngPath, error)) return false;
    }
    return true;
}

void RecordAbandon() {
    GifAbandon(Rec.gif);
    Rec.gifOpen = false;
    if (Rec.png) {
        std::fclose(Rec.png);
        if (Rec.pngMade) std::remove(Rec.options.pngPath.c_str());
        Rec.png = nullptr;
    }
}
