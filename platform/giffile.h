// giffile.h - animated GIF files at the VGA's pace, every byte checked, for
// splash-headless --gif and the window's recordings.
//
//   GifOutput gif{};
//   if (!GifCreate(gif, "run.gif", 640, 400, error)) Fail(error);
//   if (!GifAddPicture(gif, pixels, 2, error)) ...;   // shown until the end of frame 2
//   if (!GifFinish(gif, error)) Fail(error);
//
// Each picture carries the colour table as it is now (Vga.colourTable). The
// file loops for ever, as animations on the web do, and is made with mode
// 0666 less the umask; a failed one is left for the caller to remove.
// Every error is one phrase ready to print: "cannot write PATH: REASON".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct GifFileType;

// Stays where it is while the file is open: giflib keeps its address.
struct GifOutput {
    std::string path;
    FILE* file;
    GifFileType* gif;
    int width, height;
    int writeErrno;        // why the last write to file failed
    int64_t centiseconds;  // time written so far, in hundredths
};

// Creates path and writes the head of a width x height animation.
bool GifCreate(GifOutput& out, const std::string& path, int width, int height, std::string& error);
// pixels (width x height colour indices, rows top first) shown from where the
// last picture ended until the end of frame untilFrame of the VGA's 70.086 Hz,
// counted from 1. Delays are rounded to hundredths so that the running total
// stays right.
// (giflib may rewrite the pixels in place, to the same values.)
bool GifAddPicture(GifOutput& out, uint8_t* pixels, uint32_t untilFrame, std::string& error);
// Writes the end and closes the file, every byte checked.
bool GifFinish(GifOutput& out, std::string& error);
// Closes whatever is open without writing more.
void GifAbandon(GifOutput& out);
