// capture.cpp - screenshots and GIF recordings (capture.h).
#include "platform/capture.h"

#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/convert.h"
#include "platform/platform.h"
#include "platform/pngfile.h"

void ScaleFrame(const uint8_t* frame, int width, int height, std::vector<uint8_t>& out) {
    ScaleAxis across, down;
    BuildScaleAxis(across, width, ScreenWidth);
    BuildScaleAxis(down, height, ScreenHeight);
    out.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; y++) {
        // Only the first position of each axis is used, without blending: these are palette
        // indices, and a mix of two would be an unrelated colour.
        const uint8_t* row = frame + down.first[y] * ScreenWidth;
        uint8_t* to = &out[size_t(y) * width];
        for (int x = 0; x < width; x++) to[x] = row[across.first[x]];
    }
}

static void Colours(uint8_t rgb[768]) {
    for (int i = 0; i < 768; i++) rgb[i] = DacTo8Bit(Vga.colourTable[i]);
}

bool WriteScreenshot(const uint8_t* frame, const std::string& path, std::string& error) {
    std::vector<uint8_t> picture;
    ScaleFrame(frame, ScreenshotWidth, ScreenshotHeight, picture);
    uint8_t rgb[768];
    Colours(rgb);
    if (WriteIndexedPng(path, ScreenshotWidth, ScreenshotHeight, picture.data(), rgb, error)) return true;
    // A failed write may leave part of a picture behind, so the path is cleared.
    std::remove(path.c_str());
    return false;
}

// ---------------------------------------------------------------- GIF

// The frame rate of the VGA's 320x200 mode: 25.175 MHz / (800 x 449).
constexpr double FrameRate = 25175000.0 / (800.0 * 449.0);

// State of the one recording. path outlives file, so GifPath still gives the name after GifStop.
struct GifRecorder {
    GifFileType* file;
    std::string path;
    uint32_t framesSeen;
    uint32_t framesKept;
    long centiseconds;  // delays written so far
    bool failed;
    std::vector<uint8_t> picture;
};
static GifRecorder Gif;

bool GifRecording() { return Gif.file != nullptr; }

std::string GifPath() { return Gif.path; }

bool GifStart(const std::string& path, std::string& error) {
    int code = 0;
    // Resets the counters and the failed flag. A running recording must be stopped first, because
    // its file handle is overwritten here.
    Gif = GifRecorder{};
    Gif.file = EGifOpenFileName(path.c_str(), false, &code);
    if (!Gif.file) {
        error = GifErrorString(code);
        return false;
    }
    Gif.path = path;
    // The loop and delay extensions belong to GIF89, and the version has to be chosen before the
    // screen descriptor writes the header.
    EGifSetGifVersion(Gif.file, true);
    bool ok = EGifPutScreenDesc(Gif.file, GifWidth, GifHeight, 8, 0, nullptr) != GIF_ERROR;
    // Loop for ever, as animations on the web do.
    const uint8_t netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block number 1, then a 16-bit repeat count, low byte first; 0 means without end.
    const uint8_t loop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(Gif.file, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
         EGifPutExtensionBlock(Gif.file, sizeof netscape, netscape) != GIF_ERROR &&
         EGifPutExtensionBlock(Gif.file, sizeof loop, loop) != GIF_ERROR &&
         EGifPutExtensionTrailer(Gif.file) != GIF_ERROR;
    if (!ok) {
        // The error is read before the close, which frees the structure holding it.
        error = GifErrorString(Gif.file->Error);
        EGifCloseFile(Gif.file, &code);
        Gif.file = nullptr;
        std::remove(path.c_str());
    }
    return ok;
}

// Each kept frame shows for two game frames, rounded to hundredths so that
// the running total stays right (2 and 3 alternate).
void GifAddFrame(const uint8_t* frame) {
    // Frames 1, 3, 5 and so on are kept. The count moves only while a recording is running and has
    // not failed.
    if (!Gif.file || Gif.failed || Gif.framesSeen++ % 2 != 0) return;
    Gif.framesKept++;
    // The end time comes from the total, not from the last delay, so rounding errors do not add
    // up. At about 2.854 hundredths per kept frame the ends are 3, 6, 9, 11, giving delays of 3,
    // 3, 3, 2.
    const long end = std::lround(Gif.framesKept * 2 * 100.0 / FrameRate);
    GraphicsControlBlock gcb = {DISPOSAL_UNSPECIFIED, false, int(end - Gif.centiseconds), NO_TRANSPARENT_COLOR};
    Gif.centiseconds = end;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    GifColorType colours[256];
    for (int i = 0; i < 256; i++)
        colours[i] = {DacTo8Bit(Vga.colourTable[i * 3]), DacTo8Bit(Vga.colourTable[i * 3 + 1]),
                      DacTo8Bit(Vga.colourTable[i * 3 + 2])};
    // Each frame carries its own colour table, so palette changes during a recording come out
    // right.
    ColorMapObject* map = GifMakeMapObject(256, colours);
    ScaleFrame(frame, GifWidth, GifHeight, Gif.picture);
    bool ok = map && EGifPutExtension(Gif.file, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR &&
              EGifPutImageDesc(Gif.file, 0, 0, GifWidth, GifHeight, false, map) != GIF_ERROR;
    for (int y = 0; ok && y < GifHeight; y++)
        ok = EGifPutLine(Gif.file, &Gif.picture[size_t(y) * GifWidth], GifWidth) != GIF_ERROR;
    if (map) GifFreeMapObject(map);
    if (!ok) Gif.failed = true;  // told when the recording stops
}

// Stopping when nothing records counts as success. After a failed frame or close the incomplete
// file is removed and error says why.
bool GifStop(std::string& error) {
    if (!Gif.file) return true;
    int code = 0;
    const bool failed = Gif.failed;
    const int lastError = Gif.file->Error;
    const bool closed = EGifCloseFile(Gif.file, &code) != GIF_ERROR;
    Gif.file = nullptr;
    if (!failed && closed) return true;
    error = GifErrorString(failed ? lastError : code);
    std::remove(Gif.path.c_str());
    return false;
}

// ---------------------------------------------------------------- where

static bool IsFolder(const std::string& path) {
    struct stat s;
    return !path.empty() && stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// Finds the pictures folder in the text of user-dirs.dirs; the last usable line wins, and none
// gives an empty string. With home /home/me, XDG_PICTURES_DIR="$HOME/Bilder" gives
// /home/me/Bilder.
std::string PicturesFromUserDirs(const std::string& text, const std::string& home) {
    std::istringstream in(text);
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        const size_t b = line.find_first_not_of(" \t");
        // 17 is the length of the key with its equals sign. Commented-out lines begin with # and
        // so do not match.
        if (b == std::string::npos || line.compare(b, 17, "XDG_PICTURES_DIR=") != 0) continue;
        std::string value = line.substr(b + 17);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        if (value.empty() || value[0] != '/') continue;  // only absolute or $HOME-relative paths count
        found = value;
    }
    return found;
}

std::string CapturesFolder() {
    const char* homeVar = std::getenv("HOME");
    const std::string home = homeVar ? homeVar : "";
    const char* configVar = std::getenv("XDG_CONFIG_HOME");
    // A variable that is set but empty counts as unset.
    const std::string config = configVar && *configVar ? configVar : (home.empty() ? "" : home + "/.config");
    if (!config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs");
        std::stringstream text;
        text << in.rdbuf();
        const std::string pictures = PicturesFromUserDirs(text.str(), home);
        // A missing file yields an empty path, which IsFolder rejects. An entry naming the home
        // folder itself is passed over, so that its Pictures folder is tried first.
        if (IsFolder(pictures) && pictures != home) return pictures;
    }
    if (IsFolder(home + "/Pictures")) return home + "/Pictures";
    if (IsFolder(home)) return home;
    return ".";
}

std::string NewCapturePath(const std::string& folder, const char* extension) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "splash-%Y%m%d-%H%M%S", &local);
    const std::string base = (folder.empty() ? std::string(".") : folder) + "/" + stamp;
    std::string path = base + "." + extension;
    // Captures within the same second get -2, -3 and so on before the extension. The name is only
    // chosen here, not reserved.
    for (int n = 2; access(path.c_str(), F_OK) == 0; n++) path = base + "-" + std::to_string(n) + "." + extension;
    return path;
}
