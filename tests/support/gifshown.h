// gifshown.h - what a viewer shows of an animated GIF: each picture drawn
// over the ones before (as the pictures' own rules ask), whole, as 8-bit red,
// green, blue, with the time it is shown.
//
//   GifShown shown;
//   ASSERT_TRUE(ReadGifShown("a.gif", shown)) << shown.error;
//   shown.pictures[i].rgb, .from, .until (centiseconds), shown.rects[i]
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GifShownPicture {
    int64_t from, until;       // centiseconds from the start
    int x, y, w, h;            // the rectangle the picture itself holds
    bool ownColours;           // it carries a colour table of its own
    std::vector<uint8_t> rgb;  // the whole screen as shown, width x height x 3
};

struct GifShown {
    int width, height;
    std::vector<GifShownPicture> pictures;
    std::string error;
};

bool ReadGifShown(const std::string& path, GifShown& shown);
// The picture shown at centisecond t; -1 when none.
int GifPictureAt(const GifShown& shown, int64_t t);
