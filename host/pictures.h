// pictures.h - what the screen showed, as picture files: a PNG of a frame, an
// animated GIF at the game's speed, a folder of every frame. The one way from
// a frame to a picture, for splash-headless's outputs and the window's
// captures alike. A frame is 320x200 palette indices, shown through the VGA's
// colour table as it is when the picture is taken, each pixel enlarged to
// width x height as host/convert.h scales it. Every file is written as
// files/outfile.h writes (an old file stays until the new one is whole).
//
//   std::string error;
//   WriteFramePng(path, VideoMemory, 1600, 1200, PngIndexed, error);
//
//   GifAnimation gif{};
//   GifAnimationStart(gif, path, 640, 480, error);   // opening it is the check
//   GifAnimationFrame(gif, VideoMemory, error);     // each frame shown, in order
//   GifAnimationFinish(gif, error);                 // or GifAnimationAbandon(gif)
//
//   FrameFolder frames{};
//   FrameFolderOpen(frames, dir, 320, 200, error);   // frame-000001.png opened: the check
//   FrameFolderAdd(frames, frame, VideoMemory, error);
//   FrameFolderClose(frames);
//
// Every error is one phrase ready to print: "cannot write PATH: REASON".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/giffile.h"
#include "files/outfile.h"

enum PngKind : uint8_t {
    PngRgb,      // 8-bit red, green, blue
    PngIndexed,  // the 256 colours and an index a pixel
};

// A PNG of frame into path, or into out (opened by OutputOpen, committed here).
bool WriteFramePng(const std::string& path, const uint8_t* frame, int width, int height, PngKind kind,
                   std::string& error);
bool WriteFramePng(OutputFile& out, const uint8_t* frame, int width, int height, PngKind kind, std::string& error);

// The GIF's one rule: of the frames shown since it started, the first, the
// third, ... are kept, each shown for its frame and the next one (2/70.086
// s); the last frame shown ends it, kept or not. The pictures hold only what
// changed (files/giffile.h).
struct GifAnimation {
    GifOutput out;
    uint32_t framesSeen;
    uint32_t lastKept;  // the number (framesSeen) of the last frame kept
    std::vector<uint8_t> picture;
    std::vector<uint8_t> last;  // the latest frame, until it is known whether it ends the GIF
};

bool GifAnimationStart(GifAnimation& gif, const std::string& path, int width, int height, std::string& error);
bool GifAnimationFrame(GifAnimation& gif, const uint8_t* frame, std::string& error);
// Ends the file with the last frame shown; false with a message (the file
// then left as it was).
bool GifAnimationFinish(GifAnimation& gif, std::string& error);
void GifAnimationAbandon(GifAnimation& gif);
// The path being written, "" when none.
inline const std::string& GifAnimationPath(const GifAnimation& gif) { return gif.out.path; }

// Every frame as DIR/frame-000001.png, ... (RGB), each one renamed into
// place whole; the first frame's file is opened with the folder.
struct FrameFolder {
    std::string folder;
    int width, height;
    OutputFile next;  // opened ahead for nextFrame
    uint32_t nextFrame;
};

bool FrameFolderOpen(FrameFolder& frames, const std::string& folder, int width, int height, std::string& error);
bool FrameFolderAdd(FrameFolder& frames, uint32_t frameNumber, const uint8_t* frame, std::string& error);
// Closes what is open; no file is left for a frame not shown.
void FrameFolderClose(FrameFolder& frames);
// DIR/frame-NNNNNN.png.
std::string FrameFileName(const std::string& folder, uint32_t frameNumber);
