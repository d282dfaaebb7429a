// record.h - what splash-headless writes while the game runs: a trace of the
// game state, PNG pictures of frames and an animated GIF.
//
//   RecordOptions o{}; o.tracePath = "-"; o.scale = 1;
//   if (!RecordOpen(o, error)) ...;      // before the game starts
//   RecordFrame(frame);                  // after each retrace
//   RecordEnd();                         // as the process ends
#pragma once

#include <cstdint>
#include <string>

struct RecordOptions {
    std::string tracePath;  // "-" for standard output; empty for none
    std::string pngPath;    // the last frame shown
    std::string gifPath;    // every second frame, at the game's speed
    std::string framesDir;  // every frame as frame-000001.png, ...
    int scale;              // each pixel scale x scale
};

// Opens the outputs; false with a message when one cannot be written.
bool RecordOpen(const RecordOptions& options, std::string& error);
// One frame has been shown: VideoMemory through the colour table.
void RecordFrame(uint32_t frame);
// Writes what is left (the last frame's PNG, the GIF's end) and closes all.
void RecordEnd();

// A PNG of the current picture; false when the file cannot be written.
bool WriteFramePng(const std::string& path, int scale);
