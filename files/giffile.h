// giffile.h - animated GIF files at the VGA's pace, every byte checked, for
// splash-headless --gif and the window's recordings.
//
//   GifOutput gif{};
//   if (!GifCreate(gif, "run.gif", 640, 400, error)) Fail(error);
//   if (!GifAddPicture(gif, pixels, rgb, 6, error)) ...;   // shown until 0.06 s
//   if (!GifFinish(gif, error)) Fail(error);
//
// Each picture carries its own 256-colour table. Browsers show a picture of
// under 2 cs for 10 cs, so one that short takes the place of the picture
// before it, which then ends where it would have: the length stays right. The file loops for ever, as animations on the
// web do, and is made with mode 0666 less the umask; a failed one is left for the caller to remove. Every error is one
// phrase ready to print: "cannot write PATH: REASON".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct GifFileType;

// Stays where it is while the file is open: giflib keeps its address.
struct GifOutput {
    std::string path;
    FILE* file;
    GifFileType* gif;
    int width, height;
    int writeErrno;        // why the last write to file failed
    int64_t centiseconds;  // time written so far, in hundredths
    // The latest picture waits until the next shows how long it may stay.
    bool pending;
    int64_t pendingUntil;
    std::vector<uint8_t> pendingPixels;
    uint8_t pendingRgb[768];
};

// Creates path and writes the head of a width x height animation.
bool GifCreate(GifOutput& out, const std::string& path, int width, int height, std::string& error);
// pixels (width x height colour indices, rows top first) with rgb (256
// entries of 8-bit red, green, blue) shown from where the last picture ended
// until untilCentiseconds from the start. Callers give the running total, not
// each delay, so that rounding never adds up. The picture is copied: it is
// written once the next one (or the end) shows how long it stays.
bool GifAddPicture(GifOutput& out, const uint8_t* pixels, const uint8_t* rgb, int64_t untilCentiseconds,
                   std::string& error);
// Writes the last picture and the end and closes the file, every byte checked
// (closed on failure too).
bool GifFinish(GifOutput& out, std::string& error);
// Closes whatever is open without writing more.
void GifAbandon(GifOutput& out);
