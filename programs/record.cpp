// record.cpp - the pictures of the headless run (record.h), through the one
// picture pipeline (host/pictures.h).
#include "programs/record.h"

#include "host/pictures.h"
#include "platform/platform.h"

// Keeps the state of one run's picture output in a single static record. RecordOpen resets it and
// opens the outputs that have a path, RecordFrame hands VideoMemory to the GIF and the frame
// folder, and RecordEnd or RecordAbandon closes them. The PNG is encoded only at the end, from
// what VideoMemory then holds. RecordOpen must come first, since the later steps go by the flags
// and scale it sets.
struct Recorder {
    RecordOptions options;
    OutputFile png;  // opened at the start, so that a path that cannot be is refused then
    bool gifOpen;
    GifAnimation gif;
    bool framesOpen;
    FrameFolder frames;
    uint32_t lastFrame;
};
static Recorder Rec;

static int Width() { return ScreenWidth * Rec.options.scale; }
static int Height() { return ScreenHeight * Rec.options.scale; }

bool WriteFramePng(const std::string& path, int scale, std::string& error) {
    return WriteFramePng(path, VideoMemory, ScreenWidth * scale, ScreenHeight * scale, PngRgb, error);
}

bool RecordOpen(const RecordOptions& options, std::string& error) {
    Rec = Recorder{};
    Rec.options = options;
    // Width and Height multiply by this, so a scale of 0 or less would give an empty or negative
    // picture size.
    if (Rec.options.scale < 1) Rec.options.scale = 1;
    if (!options.pngPath.empty() && !OutputOpen(Rec.png, options.pngPath, error)) return false;
    if (!options.gifPath.empty()) {
        if (!GifAnimationStart(Rec.gif, options.gifPath, Width(), Height(), error)) return false;
        Rec.gifOpen = true;
    }
    if (!options.framesDir.empty()) {
        if (!FrameFolderOpen(Rec.frames, options.framesDir, Width(), Height(), error)) return false;
        Rec.framesOpen = true;
    }
    return true;
}

bool RecordFrame(uint32_t frame, std::string& error) {
    // Set before the writes, so a frame whose write fails still counts as shown. RecordEnd reads 0
    // as "no frame came", so frame numbers have to start at 1.
    Rec.lastFrame = frame;
    if (Rec.gifOpen && !GifAnimationFrame(Rec.gif, VideoMemory, error)) return false;
    if (Rec.framesOpen && !FrameFolderAdd(Rec.frames, frame, VideoMemory, error)) return false;
    return true;
}

bool RecordEnd(std::string& error) {
    if (Rec.framesOpen) {
        FrameFolderClose(Rec.frames);
        Rec.framesOpen = false;
    }
    if (Rec.lastFrame == 0) {
        // No frame was shown: every old picture stays as it was.
        RecordAbandon();
        return true;
    }
    if (Rec.gifOpen) {
        Rec.gifOpen = false;
        if (!GifAnimationFinish(Rec.gif, error)) return false;
    }
    if (Rec.png.file && !WriteFramePng(Rec.png, VideoMemory, Width(), Height(), PngRgb, error)) return false;
    return true;
}

void RecordAbandon() {
    GifAnimationAbandon(Rec.gif);
    Rec.gifOpen = false;
    FrameFolderClose(Rec.frames);
    Rec.framesOpen = false;
    OutputDiscard(Rec.png);
}
