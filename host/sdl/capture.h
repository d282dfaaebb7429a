// capture.h - screenshots and GIF recordings of the screen, as the window
// shows it: at 4:3, each pixel a sharp block.
//
//   std::string path = NewCapturePath(CapturesFolder(), "png"), error;
//   if (!WriteScreenshot(VideoMemory, path, error)) ...;
//   GifStart(path, error); GifAddFrame(VideoMemory); ...; GifStop(error);   // one call a frame shown
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Screenshots: each pixel 5 wide and 6 tall, exactly the monitor's 4:3.
constexpr int ScreenshotWidth = 1600;
constexpr int ScreenshotHeight = 1200;
// GIF recordings: each pixel 2 wide and 2 or 3 tall, small enough to share
// and to encode while the game runs.
constexpr int GifWidth = 640;
constexpr int GifHeight = 480;

// A PNG of a frame through the colour table; false with a message.
bool WriteScreenshot(const uint8_t* frame, const std::string& path, std::string& error);

// An animated GIF at the game's speed, by the one rule of host/pictures.h:
// every second frame shown is kept, for two frames of the VGA's 70.086 Hz,
// and the last frame shown ends it. The file appears when it is stopped.
bool GifStart(const std::string& path, std::string& error);
bool GifRecording();
// The file being recorded.
std::string GifPath();
// A frame went on screen (shown through the colour table).
void GifAddFrame(const uint8_t* frame);
// Ends the file; false with a message when it could not be written.
bool GifStop(std::string& error);

// Where captures go when no folder is named: the XDG pictures folder
// (XDG_PICTURES_DIR in user-dirs.dirs of the configuration folder, if it
// exists), else ~/Pictures if it exists, else the home folder, else ".".
std::string CapturesFolder();
// The pictures folder named in the text of a user-dirs.dirs file, $HOME
// replaced by home; "" when it names none.
std::string PicturesFromUserDirs(const std::string& text, const std::string& home);
// path as the user's system writes paths: with backslashes on Windows.
std::string ShownPath(const std::string& path);

// What the window's title says of a capture, for a few seconds
// (CaptureTitleNs): "Splash: saved NAME", "Splash: recording NAME" while a
// GIF is made, "Splash: NAME not saved: REASON" after a failure (error is
// the "cannot write PATH: REASON" of the write); NAME is the file's name.
enum CaptureNews : uint8_t { CaptureSaved, CaptureRecording, CaptureNotSaved };
constexpr int64_t CaptureTitleNs = 4000000000;
std::string CaptureTitle(CaptureNews news, const std::string& path, const std::string& error = "");

// A path in folder that does not exist yet: splash-YYYYMMDD-HHMMSS.EXT, with
// -2, -3, ... added when needed.
std::string NewCapturePath(const std::string& folder, const char* extension);
