// What the window's title says of its captures (host/sdl/capture.h).
#include <gtest/gtest.h>

#include "host/sdl/capture.h"

namespace {

// Checks the title text made from a capture's outcome, path and error, and the spelling of a path
// as shown to the user. A title carries just the last part of the path, with slash and backslash
// both taken as separators whatever the host.
TEST(CaptureTitle, NamesTheFileAndWhatBecameOfIt) {
    const struct {
        CaptureNews news;
        const char* path;
        // An opening "cannot write PATH: " that names the same path is expected to be dropped:
        // /p/splash-1.png leaves "no space left on device".
        const char* error;
        const char* title;
    } cases[] = {
        {CaptureSaved, "/home/me/Pictures/splash-20270103-014457.png", "", "Splash: saved splash-20270103-014457.png"},
        {CaptureRecording, "/p/splash-20270103-014457-2.gif", "", "Splash: recording splash-20270103-014457-2.gif"},
        {CaptureNotSaved, "/p/splash-1.png", "cannot write /p/splash-1.png: no space left on device",
         "Splash: splash-1.png not saved: no space left on device"},
        // A reason that names another file keeps it.
        {CaptureNotSaved, "/p/a.gif", "cannot write /p/b.gif: read-only file system",
         "Splash: a.gif not saved: cannot write /p/b.gif: read-only file system"},
        {CaptureSaved, "C:\\Users\\me\\Pictures\\splash-1.png", "", "Splash: saved splash-1.png"},
        {CaptureSaved, "splash-1.png", "", "Splash: saved splash-1.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(CaptureTitle(c.news, c.path, c.error), c.title) << c.path;
}

TEST(CaptureTitle, PathsAreShownInTheHostsWay) {
#ifdef _WIN32
    // On Windows mixed separators all become backslashes; elsewhere the path must come back
    // unchanged.
    EXPECT_EQ(ShownPath("C:/Users/me/Pictures\\splash-1.png"), "C:\\Users\\me\\Pictures\\splash-1.png");
#else
    EXPECT_EQ(ShownPath("/home/me/Pictures/splash-1.png"), "/home/me/Pictures/splash-1.png");
#endif
}

}  // namespace
