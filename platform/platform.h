// platform.h - the machine Splash runs on: a PC with a VGA, its BIOS and DOS.
//
// Everything the game, screen and image-file code needs from the outside world
// goes through these free functions. There is no real VGA or DOS underneath;
// the operations are emulated so that the callers see what those would give.
//
// Common to every program:
//   platform/dos.cpp       files, heap, clock, console, standard output
//   platform/vga.cpp       video memory and the colour table
//   platform/keyboard.cpp  the controller's last scan code and the BIOS buffer
//   platform/random.cpp    the random generator
//   platform/font.cpp      the 8x8 font
//   platform/runtime.cpp   the run-time error stops (platform/runtime.h)
// Chosen at link time, one backend per program, of one or a few files
// (platform/backend.h says what a backend provides): host/headless.cpp has
// no window and its retraces come at once (tests, tools); host/sdl/sdl.cpp
// shows a window at the VGA's own 70.086 Hz, host/web/web.cpp the page.
//
// Usage, as the game does it:
//   SetGraphicsMode();                     // window / virtual screen appears
//   WriteColourIndex(0); for (b : pal) WriteColourData(b);
//   memcpy(VideoMemory, frame, 64000);     // shown at the next retrace
//   while (!(ReadDisplayStatus() & 8)) {}  // retrace begins
//   while (ReadDisplayStatus() & 8) {}     // retrace ends
//   if (ReadScanCode() == ScanEscape) ...  // Escape held (platform/scancodes.h)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/program.h"

// ---------------------------------------------------------------- display

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr int ScreenBytes = ScreenWidth * ScreenHeight;

// Bit of the display status that is set while a vertical retrace is in progress.
constexpr uint8_t StatusRetrace = 0x08;

enum VideoMode : uint8_t { ModeText = 0x03, ModeGraphics = 0x13 };

// The adapter as the program sees it. VideoMemory is segment A000h in mode 13h:
// 320 bytes per row, top row first. ColourTable holds the DAC's 6-bit entries.
struct VgaState {
    VideoMode mode;
    uint8_t colourTable[768];
    uint8_t writeIndex;      // entry the next component goes to
    uint8_t writeComponent;  // 0 red, 1 green, 2 blue
    uint32_t colourWrites;   // bumped on every component written; lets backends see changes
};
extern VgaState Vga;
extern uint8_t VideoMemory[ScreenBytes];

// A 6-bit DAC component at the full 8-bit range, as the DAC's output levels
// run: 63 becomes 255.
inline uint8_t DacTo8Bit(uint8_t c) {
    c &= 63;
    return uint8_t((c << 2) | (c >> 4));
}

// int 10h, AX = 0013h. Called by InitScreen. Opens the virtual screen.
void SetGraphicsMode();
// int 10h, AX = 0003h. Called by DoneScreen. The 80x25 text screen is back.
void SetTextMode();

// Port 3C8h: the colour-table entry that the next WriteColourData fills.
void WriteColourIndex(uint8_t index);
// Port 3C9h: red, green, blue of one entry in turn, then the next entry.
// Only the low 6 bits of each component are kept, as on the VGA's DAC.
void WriteColourData(uint8_t component);

// Port 3DAh. Bit 3 (StatusRetrace) is set while a vertical retrace runs.
// Polling it sees the start and the end of every retrace; the frame shown
// during a retrace is whatever VideoMemory holds when the retrace begins.
uint8_t ReadDisplayStatus();

// int 10h, AX = 1130h, BH = 03h: the 8x8 font, 256 glyphs of 8 bytes (2,048
// bytes), code page 437 order, one byte per row, bit 7 the leftmost pixel.
// The address stays valid for the whole run.
const uint8_t* GetFont8x8();

// ---------------------------------------------------------------- keyboard

// Port 60h: the last scan code the keyboard sent (set 1; break = make + 128).
uint8_t ReadScanCode();
// BIOS keyboard buffer: true while at least one stroke waits; removes nothing.
bool KeyWaiting();
// Takes one stroke's byte: the character code, or 0 and then the scan code on
// the next call for an extended key; waits for a stroke when none is there.
// A Ctrl-Break stroke writes "^C" and a line end to the console and ends the
// program with exit code 255.
uint8_t ReadKey();

// ---------------------------------------------------------------- files

// DOS error codes as the program's run-time errors report them.
enum DosError : uint16_t {
    DosOk = 0,
    DosFileNotFound = 2,
    DosPathNotFound = 3,
    DosTooManyFiles = 4,
    DosAccessDenied = 5,
    DosReadPastEnd = 100,
    DosDeviceError = 150,  // + the device's error number
};

// An open file. fd < 0 means closed.
struct DosFile {
    int fd;
};

// Opens an existing file for reading. The name is looked up in the current
// directory without regard to case, as DOS does. Returns a DosError.
uint16_t FileOpen(const char* name, DosFile& file);
// Reads exactly count bytes or fails with DosReadPastEnd (the bytes that were
// there have arrived). count 0 succeeds and does nothing.
uint16_t FileRead(DosFile& file, void* buffer, uint32_t count);
// Absolute position from the start; past the end is allowed.
uint16_t FileSeek(DosFile& file, uint32_t offset);
uint16_t FileClose(DosFile& file);

// ProgramName (files/program.h), set by the program's command line: while it
// is not set, ReportFileFault says nothing.
// The current folder as the user named it (--data through a link stays the
// link), for those lines; "" while the host's own name of it is used.
extern std::string CurrentFolderName;
// Called after a run-time error's report: when the file operation just made
// failed with code, one line on standard error that names the program, the
// file, its folder and why, in plain words:
//   splash-headless: kanal.scx: no such file in /home/me/pictures
void ReportFileFault(uint16_t code);
// Called after the game's own stop for a file it opened and refused: one line
// on standard error naming the program, the last file opened, its folder and
// why, while ProgramName is set:
//   splash-headless: kanal.scx in /home/me/pictures: not an 8-bit BMP
void ReportRefusedFile(const char* why);
// The line ReportFileFault gives after the next run-time error with code,
// for stops that are not a failed file operation (a heap too small for a
// picture, a picture of height 0). The next file operation clears it.
void NoteStopCause(uint16_t code, const std::string& text);
// Where an open file is, for such a line: "kanal.scx in /home/me/pictures".
std::string FilePlace(const DosFile& file);

// ---------------------------------------------------------------- memory

// Total size of the emulated heap. An allocation that does not fit fails.
constexpr uint32_t HeapSize = 640u * 1024u;
// A zeroed block of size bytes, or nullptr when the heap cannot supply it
// (the caller turns that into run-time error 203). size 0 gives nullptr.
void* AllocMemory(uint32_t size);
// Gives back a block taken by AllocMemory with the same size.
void ReleaseMemory(void* block, uint32_t size);
// Bytes of the heap in use now (for tests and the soak run).
uint32_t HeapInUse();

// ---------------------------------------------------------------- clock

// int 21h, AH = 2Ch, local time of day: cx = hour * 256 + minute,
// dx = second * 256 + hundredths.
void GetTime(uint16_t& cx, uint16_t& dx);

// ---------------------------------------------------------------- console

// Text on the console (standard error here): code page 437 bytes, shown as
// UTF-8. A line end is "\r\n" in the program and a plain newline on the host.
// Returns a DosError.
uint16_t ConsoleWrite(const char* text, size_t length);
// Standard output, byte for byte.
uint16_t StdoutWrite(const char* text, size_t length);

// Ends the process with the 8-bit status. Backends flush what they record.
[[noreturn]] void ExitProgram(uint8_t status);

// ---------------------------------------------------------------- random

// The 32-bit state of the random generator.
extern uint32_t RandSeed;
// Set by a program that wants a repeatable run: Randomize then takes
// RandomSeedValue instead of the clock.
extern bool RandomSeedFixed;
extern uint32_t RandomSeedValue;
// Seeds the state from the clock: cx is the low half, dx the high half.
void Randomize();
// n from 1 to 65,535: a whole number from 0 to n - 1 (n 0 gives 0).
uint16_t Random(uint16_t n);
