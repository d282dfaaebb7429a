// harness.h - what the fuzz targets share: a private folder for the input file,
// the program's output caught per input, and the clean state between inputs.
//
//   HarnessStart();                                   // once, from LLVMFuzzerInitialize
//   std::string path = WriteInput("kanal.scx", data, size);
//   auto [stopped, status, said, left] = RunLoader(LoadImage, path);
//   Require(HeapInUse() == 0, "a pixel block leaked");
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the private folder and the capture files; sanitizer reports keep
// going to the real standard error.
void HarnessStart();

// Writes the input as name in the private folder and returns its full path.
std::string WriteInput(const char* name, const uint8_t* data, size_t size);

struct CapturedOutput {
    std::string out;  // standard output: run-time error reports
    std::string err;  // the console: FatalError messages
};
// Standard output and standard error go to capture files until EndCapture.
void BeginCapture();
CapturedOutput EndCapture();

// Closes, through the file service, every file it still has open since
// BeginCapture; returns how many. Any other descriptor left open is a finding.
int CloseLeftFiles();

// One loader run on path with its output caught: whether the program stopped
// and with which status, what it said, and how many files it left open
// (closed now; a failed load leaves its file open).
struct LoaderRun {
    bool stopped;
    uint8_t status;
    CapturedOutput said;
    int filesLeft;
};
LoaderRun RunLoader(void (*load)(const std::string&), const std::string& path);

// A finding: prints what went wrong to the real standard error and aborts,
// which the fuzzer reports as a crash with the input that caused it.
void Require(bool ok, const std::string& what);

// The stops that a loader may end with, apart from 1 (FatalError): a file
// that cannot be opened (2 to 5), one that ends early (100), a device error
// (150 to 162), and for pictures a BMP of height 0 (200) and no heap (203).
bool IsFileStop(uint8_t status);

// True when out is one run-time error report for status from a place in segment.
bool IsReport(const std::string& out, uint8_t status, uint16_t segment);

// Code page 437 text as the console shows it: "\xE1" is written as UTF-8 "ß".
std::string AsConsoleShowsIt(const std::string& text);
