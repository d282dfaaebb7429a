// capture.cpp - screenshots and GIF recordings (capture.h).
#include "host/sdl/capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/hostfile.h"
#include "files/quote.h"
#include "host/pictures.h"
#include "platform/platform.h"
#ifdef _WIN32
#include "host/windows.h"
#endif

// Writes what the window shows to picture files and works out where they go and what the title
// says of them. A screenshot is one call; a GIF goes through one shared recorder, from GifStart
// through a GifAddFrame for each frame shown to GifStop, which alone reports a frame that failed
// to write. The caller takes a folder from CapturesFolder when it has none, has NewCapturePath
// name a file in it, and words the outcome with CaptureTitle.
bool WriteScreenshot(const uint8_t* frame, const std::string& path, std::string& error) {
    return WriteFramePng(path, frame, ScreenshotWidth, ScreenshotHeight, PngIndexed, error);
}

// ---------------------------------------------------------------- GIF

struct GifRecorder {
    GifAnimation gif;
    // Stays true after a failed frame, so that GifStop still runs its ending and reports the
    // failure.
    bool recording;
    bool failed;
    std::string error;  // the first failed write's, told when the recording stops
};
static GifRecorder Gif;

bool GifRecording() { return Gif.recording; }

std::string GifPath() { return GifAnimationPath(Gif.gif); }

bool GifStart(const std::string& path, std::string& error) {
    Gif.recording = false;
    Gif.failed = false;
    Gif.error.clear();
    if (!GifAnimationStart(Gif.gif, path, GifWidth, GifHeight, error)) return false;
    Gif.recording = true;
    return true;
}

// Called for every frame shown, recording or not. After the first failure later frames are
// skipped, which keeps the first reason in Gif.error.
void GifAddFrame(const uint8_t* frame) {
    if (Gif.recording && !Gif.failed && !GifAnimationFrame(Gif.gif, frame, Gif.error)) Gif.failed = true;
}

// With nothing recording this succeeds and leaves error alone. A failed frame skips the finish;
// that failure and a failed finish both abandon the animation.
bool GifStop(std::string& error) {
    if (!Gif.recording) return true;
    Gif.recording = false;
    if (!Gif.failed && GifAnimationFinish(Gif.gif, error)) return true;
    if (Gif.failed) error = Gif.error;
    GifAnimationAbandon(Gif.gif);
    return false;
}

// ---------------------------------------------------------------- where

[[maybe_unused]] static bool IsFolder(const std::string& path) {
    struct stat s;
    return !path.empty() && stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// A later valid entry replaces an earlier one, and an unusable one leaves it standing. With home
// /home/u, the value "$HOME/Pics" in quotes gives /home/u/Pics.
std::string PicturesFromUserDirs(const std::string& text, const std::string& home) {
    std::istringstream in(text);
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        const size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos || line.compare(b, 17, "XDG_PICTURES_DIR=") != 0) continue;
        std::string value = line.substr(b + 17);
        // Trailing blanks and a CR go first, or the closing quote would not be the last character
        // and the quotes would stay.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        if (value.empty() || value[0] != '/') continue;  // only absolute or $HOME-relative paths count
        found = value;
    }
    return found;
}

#ifdef _WIN32
std::string CapturesFolder() {
    const std::string pictures = PicturesFolder();
    return pictures.empty() ? "." : pictures;
}
#else
std::string CapturesFolder() {
    const char* homeVar = std::getenv("HOME");
    const std::string home = homeVar ? homeVar : "";
    const char* configVar = std::getenv("XDG_CONFIG_HOME");
    const std::string config = configVar && *configVar ? configVar : (home.empty() ? "" : home + "/.config");
    if (!config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs");
        std::stringstream text;
        // A file that cannot be opened leaves text empty, so no folder is found and the fallbacks
        // below are tried.
        text << in.rdbuf();
        const std::string pictures = PicturesFromUserDirs(text.str(), home);
        // An entry that names the home folder itself is passed over, so that ~/Pictures still gets
        // its chance.
        if (IsFolder(pictures) && pictures != home) return pictures;
    }
    if (IsFolder(home + "/Pictures")) return home + "/Pictures";
    if (IsFolder(home)) return home;
    return ".";
}
#endif

std::string ShownPath(const std::string& path) {
#ifdef _WIN32
    std::string shown = path;
    for (char& c : shown)
        if (c == '/') c = '\\';
    return shown;
#else
    return path;
#endif
}

std::string CaptureTitle(CaptureNews news, const std::string& path, const std::string& error) {
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    switch (news) {
        case CaptureSaved:
            return "Splash: saved " + name;
        case CaptureRecording:
            return "Splash: recording " + name;
        case CaptureNotSaved:
            break;
    }
    // The reason alone: the name is there already.
    const std::string prefix = "cannot write " + ShownName(path) + ": ";
    // Error "cannot write a.png: disk full" for a.png leaves "disk full"; an error that starts
    // otherwise is shown whole.
    const std::string why = error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
    return "Splash: " + name + " not saved" + (why.empty() ? "" : ": " + why);
}

std::string NewCapturePath(const std::string& folder, const char* extension) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    HostLocalTime(now, local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "splash-%Y%m%d-%H%M%S", &local);
#ifdef _WIN32
    const char* separator = "\\";
#else
    const char* separator = "/";
#endif
    const std::string base = (folder.empty() ? std::string(".") : folder) + separator + stamp;
    std::string path = base + "." + extension;
    // The stamp counts whole seconds, so a second capture within one finds the plain name taken
    // and gets -2, the next -3.
    for (int n = 2; access(path.c_str(), F_OK) == 0; n++) path = base + "-" + std::to_string(n) + "." + extension;
    return path;
}
