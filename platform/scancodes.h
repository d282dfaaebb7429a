// scancodes.h - the keyboard's set-1 scan codes that Splash names.
//
// A key's press sends its make code; its release sends make + ReleaseBit.
// Extended keys (right Ctrl, arrows, the keypad's Enter...) send ScanExtended
// before each code; Pause sends ScanPause, Ctrl, NumLock, ScanPause and the
// two releases, all in one go, and has no release of its own.
#pragma once

#include <cstdint>

constexpr uint8_t ReleaseBit = 0x80;
constexpr uint8_t ScanExtended = 0xE0;
constexpr uint8_t ScanPause = 0xE1;

constexpr uint8_t ScanEscape = 0x01;
constexpr uint8_t ScanEnter = 0x1C;
constexpr uint8_t ScanCtrl = 0x1D;  // left; right is ScanExtended + ScanCtrl
constexpr uint8_t ScanLeftShift = 0x2A;
constexpr uint8_t ScanRightShift = 0x36;
constexpr uint8_t ScanAlt = 0x38;  // left; right is ScanExtended + ScanAlt
constexpr uint8_t ScanSpace = 0x39;
constexpr uint8_t ScanCapsLock = 0x3A;
constexpr uint8_t ScanNumLock = 0x45;
constexpr uint8_t ScanScrollLock = 0x46;  // with Ctrl held: Break

// Keys that the tests, the benchmark and the soak run type.
constexpr uint8_t Scan5 = 0x06;
constexpr uint8_t ScanQ = 0x10;
constexpr uint8_t ScanA = 0x1E;
constexpr uint8_t ScanX = 0x2D;
constexpr uint8_t ScanUp = 0x48;  // extended: ScanExtended first
constexpr uint8_t ScanLeft = 0x4B;
constexpr uint8_t ScanRight = 0x4D;
constexpr uint8_t ScanDown = 0x50;

// After ScanExtended; alone it is the keypad's *.
constexpr uint8_t ScanPrintScreen = 0x37;
