// pictures.cpp - frames as PNG, GIF and frame folders (pictures.h).
#include "host/pictures.h"

#include <cstdio>
#include <cstring>

#include "files/pngfile.h"
#include "host/convert.h"
#include "host/pacing.h"
#include "platform/platform.h"

// Spends out whichever way it goes: a failed encode discards it, otherwise OutputCommit ends it,
// so the caller has nothing left to close.
bool WriteFramePng(OutputFile& out, const uint8_t* frame, int width, int height, PngKind kind, std::string& error) {
    bool written;
    if (kind == PngRgb) {
        written = WriteRgbPng(out.file, out.path, width, height, FrameRgb(frame, width, height).data(), error);
    } else {
        std::vector<uint8_t> picture;
        ScaleFrame(frame, width, height, picture);
        // 256 colours of three bytes each.
        uint8_t rgb[768];
        ColourTableRgb(rgb);
        written = WriteIndexedPng(out.file, out.path, width, height, picture.data(), rgb, error);
    }
    if (!written) {
        OutputDiscard(out);
        return false;
    }
    return OutputCommit(out, error);
}

// The && stops at a failed open, so error then holds the open's own message and nothing is
// encoded.
bool WriteFramePng(const std::string& path, const uint8_t* frame, int width, int height, PngKind kind,
                   std::string& error) {
    OutputFile out;
    return OutputOpen(out, path, error) && WriteFramePng(out, frame, width, height, kind, error);
}

// ---------------------------------------------------------------- GIF

bool GifAnimationStart(GifAnimation& gif, const std::string& path, int width, int height, std::string& error) {
    gif.framesSeen = gif.lastKept = 0;
    return GifCreate(gif.out, path, width, height, error);
}

// Both callers have already counted the frame in framesSeen. The number given to FrameCentiseconds
// is the one after it: kept frame 3 passes 4, since it stands for frame 4 as well.
static bool AddPicture(GifAnimation& gif, const uint8_t* frame, std::string& error) {
    gif.lastKept = gif.framesSeen;
    // The writer copies the picture; a frame of its own size goes as it is.
    const uint8_t* picture = frame;
    if (gif.out.width != ScreenWidth || gif.out.height != ScreenHeight) {
        ScaleFrame(frame, gif.out.width, gif.out.height, gif.picture);
        picture = gif.picture.data();
    }
    uint8_t rgb[768];
    ColourTableRgb(rgb);
    return GifAddPicture(gif.out, picture, rgb, FrameCentiseconds(gif.framesSeen + 1), error);
}

// The count goes up before the test, so frames 1, 3, 5 are written at once. An even frame is
// copied, because the caller's memory may hold another picture by the time GifAnimationFinish
// needs it.
bool GifAnimationFrame(GifAnimation& gif, const uint8_t* frame, std::string& error) {
    if (++gif.framesSeen % 2 == 1) return AddPicture(gif, frame, error);
    gif.last.assign(frame, frame + ScreenBytes);
    return true;
}

bool GifAnimationFinish(GifAnimation& gif, std::string& error) {
    // After four frames lastKept is 3, so frame 4 is added from gif.last; after five it is 5 and
    // nothing is added. With no frames both are 0, and the empty gif.last is not touched.
    if (gif.framesSeen > gif.lastKept && !AddPicture(gif, gif.last.data(), error)) {
        GifAbandon(gif.out);
        return false;
    }
    return GifFinish(gif.out, error);
}

void GifAnimationAbandon(GifAnimation& gif) { GifAbandon(gif.out); }

// ---------------------------------------------------------------- frame folders

std::string FrameFileName(const std::string& folder, uint32_t frameNumber) {
    // Six digits are a minimum: frame 1000000 takes seven, and names then no longer sort in frame
    // order. The longest 32-bit number still fits the buffer.
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06u.png", unsigned(frameNumber));
    return folder + name;
}

static bool OpenFrameFile(FrameFolder& frames, uint32_t frameNumber, std::string& error) {
    if (!OutputOpen(frames.next, FrameFileName(frames.folder, frameNumber), error)) return false;
    frames.next.noSync = true;  // thousands of them: the disk's own pace
    frames.nextFrame = frameNumber;
    return true;
}

bool FrameFolderOpen(FrameFolder& frames, const std::string& folder, int width, int height, std::string& error) {
    frames = FrameFolder{};
    frames.folder = folder;
    frames.width = width;
    frames.height = height;
    return OpenFrameFile(frames, 1, error);
}

bool FrameFolderAdd(FrameFolder& frames, uint32_t frameNumber, const uint8_t* frame, std::string& error) {
    // Frame 1 is opened ahead, so if the first frame added is 5, that file is dropped and frame
    // 5's opened instead. The next line depends on next.file being null after a discard or a
    // commit.
    if (frames.next.file && frames.nextFrame != frameNumber) OutputDiscard(frames.next);
    if (!frames.next.file && !OpenFrameFile(frames, frameNumber, error)) return false;
    return WriteFramePng(frames.next, frame, frames.width, frames.height, PngRgb, error);
}

void FrameFolderClose(FrameFolder& frames) { OutputDiscard(frames.next); }
