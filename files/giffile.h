// giffile.h - animated GIF files at the VGA's pace, every byte checked, for
// splash-headless --gif and the window's recordings.
//
//   GifOutput gif{};
//   if (!GifCreate(gif, "run.gif", 640, 400, error)) Fail(error);
//   if (!GifAddPicture(gif, pixels, rgb, 6, error)) ...;   // shown until 0.06 s
//   if (!GifFinish(gif, error)) Fail(error);
//
// Each picture after the first holds only the rectangle that differs from the
// picture shown before it, drawn over that one; so what a viewer shows is
// every picture whole, and a picture that differs in nothing lengthens the
// one before. The first picture's colours are the file's own table; a picture
// with other colours carries its table and is drawn whole. Browsers show a
// picture of under 2 cs for 10 cs, so one that short takes the place of the
// picture before it, which then ends where it would have: the length stays
// right. The file loops for ever, as animations on the web do. It is written
// as outfile.h writes (a temporary renamed over path by GifFinish; a device
// in place), so an old file survives a GIF that is never finished. Every
// error is one phrase ready to print: "cannot write PATH: REASON".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/outfile.h"

struct GifFileType;

// Stays where it is while the file is open: giflib keeps its address.
struct GifOutput {
    std::string path;
    OutputFile out;
    GifFileType* gif;  // giflib's coder, writing through out
    bool abandoned;    // giflib's closing bytes go nowhere
    int width, height;
    int writeErrno;        // why the last write to file failed
    int64_t centiseconds;  // time written so far, in hundredths
    // The latest picture waits until the next shows how long it may stay.
    bool pending;
    int64_t pendingUntil;
    std::vector<uint8_t> pendingPixels;
    uint8_t pendingRgb[768];
    // What a viewer shows after the pictures written so far.
    bool started;  // the screen (and the file's colours) written
    std::vector<uint8_t> shownPixels;
    uint8_t shownRgb[768];
    uint8_t fileRgb[768];
};

// Opens path for a width x height animation (the check that it can be made).
bool GifCreate(GifOutput& out, const std::string& path, int width, int height, std::string& error);
// pixels (width x height colour indices, rows top first) with rgb (256
// entries of 8-bit red, green, blue) shown from where the last picture ended
// until untilCentiseconds from the start. Callers give the running total, not
// each delay, so that rounding never adds up. The picture is copied: it is
// written once the next one (or the end) shows how long it stays.
bool GifAddPicture(GifOutput& out, const uint8_t* pixels, const uint8_t* rgb, int64_t untilCentiseconds,
                   std::string& error);
// Writes the last picture and the end and puts the file in place, every byte
// checked (closed on failure too, the old file left). A GIF of no picture
// is refused.
bool GifFinish(GifOutput& out, std::string& error);
// Closes whatever is open without writing more.
void GifAbandon(GifOutput& out);
