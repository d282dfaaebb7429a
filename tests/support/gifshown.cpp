// gifshown.cpp - animated GIFs as a viewer shows them (gifshown.h).
#include "tests/support/gifshown.h"

#include <gif_lib.h>

// On failure shown.error says why, and pictures composed before a bad one stay in shown.pictures.
bool ReadGifShown(const std::string& path, GifShown& shown) {
    shown = GifShown{};
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (!gif) {
        shown.error = "cannot open " + path + ": " + GifErrorString(code);
        return false;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        // The error is read before DGifCloseFile, which frees gif.
        shown.error = "cannot read " + path + ": " + GifErrorString(gif->Error);
        DGifCloseFile(gif, &code);
        return false;
    }
    shown.width = gif->SWidth;
    shown.height = gif->SHeight;
    // Starts black and lives across the loop, so each picture is drawn over what the earlier ones
    // left; the file's background colour is not used.
    std::vector<uint8_t> screen(size_t(shown.width) * size_t(shown.height) * 3);
    int64_t t = 0;
    bool ok = true;
    for (int i = 0; ok && i < gif->ImageCount; i++) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        GraphicsControlBlock gcb{};
        // Zero would be a real colour index; this value matches no pixel, so a picture without a
        // control block is drawn whole.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        // The bounds test keeps the writes below inside screen.
        if (!map || d.Left < 0 || d.Top < 0 || d.Left + d.Width > shown.width || d.Top + d.Height > shown.height) {
            shown.error = "picture " + std::to_string(i) + " has no colours or lies outside the screen";
            ok = false;
            break;
        }
        // Only "leave it in place" (or none said) is used here.
        if (gcb.DisposalMode != DISPOSAL_UNSPECIFIED && gcb.DisposalMode != DISPOSE_DO_NOT) {
            shown.error = "picture " + std::to_string(i) + " asks for disposal " + std::to_string(gcb.DisposalMode);
            ok = false;
            break;
        }
        for (int y = 0; y < d.Height; y++)
            for (int x = 0; x < d.Width; x++) {
                const int index = image.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
                if (index == gcb.TransparentColor) continue;
                // An index past the end of the table is drawn black.
                const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
                // On a screen 320 wide, the first pixel of a picture at Left 10, Top 2 goes to
                // byte (2 * 320 + 10) * 3 = 1950.
                uint8_t* out = &screen[(size_t(d.Top + y) * size_t(shown.width) + size_t(d.Left + x)) * 3];
                out[0] = c.Red;
                out[1] = c.Green;
                out[2] = c.Blue;
            }
        shown.pictures.push_back(
            {t, t + gcb.DelayTime, d.Left, d.Top, d.Width, d.Height, d.ColorMap != nullptr, screen});
        t += gcb.DelayTime;
    }
    DGifCloseFile(gif, &code);
    return ok;
}

// The end is exclusive: delays 10, 0, 5 give 0-10, 10-10, 10-15, so t = 10 finds picture 2 and the
// one without delay is never returned.
int GifPictureAt(const GifShown& shown, int64_t t) {
    for (size_t i = 0; i < shown.pictures.size(); i++)
        if (shown.pictures[i].from <= t && t < shown.pictures[i].until) return int(i);
    return -1;
}
