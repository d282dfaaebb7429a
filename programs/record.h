// record.h - the pictures splash-headless writes while the game runs: PNG
// pictures of frames and an animated GIF (the trace: tracefile.h). Only in
// a build with libpng and giflib.
//
//   RecordOptions o{}; o.pngPath = "last.png"; o.scale = 1;
//   if (!RecordOpen(o, error)) ...;             // before the game starts
//   if (!RecordFrame(frame, error)) ...;        // after each retrace
//   if (!RecordEnd(error)) ...;                 // as the process ends
// After a failure, RecordAbandon closes what is still open.
#pragma once

#include <cstdint>
#include <string>

#include "arith/real48.h"

struct RecordOptions {
    std::string pngPath;    // the last frame shown
    std::string gifPath;    // every second frame and the last, at the game's speed
    std::string framesDir;  // every frame as frame-000001.png, ...
    int scale;              // each pixel scale x scale
};

// Opens the outputs (temporaries beside them, files/outfile.h); false with a
// message when one cannot be made.
bool RecordOpen(const RecordOptions& options, std::string& error);
// One frame has been shown: VideoMemory through the colour table. False with
// a message when an output could not be written.
bool RecordFrame(uint32_t frame, std::string& error);
// Writes what is left (the last frame's PNG, the GIF's end), puts each file
// in place and tells whether every byte reached it. When no frame was shown,
// every old file stays as it was.
bool RecordEnd(std::string& error);
// Closes whatever is open without writing more; the old files stay.
void RecordAbandon();

// A PNG of the current picture; false with a message when it cannot be written.
bool WriteFramePng(const std::string& path, int scale, std::string& error);
