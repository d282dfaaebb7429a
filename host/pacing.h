// pacing.h - the VGA's vertical retrace in real time, and how well it was kept.
//
// Mode 13h scans 800 x 449 dots per frame at a 25.175 MHz dot clock: a retrace
// every 14.268 ms (70.086 Hz), whatever the host's monitor does. A backend that
// waits for real asks this clock what each read of the status port sees:
//
//   StartRetraceTimer(ClockNs());             // at the mode switch
//   StatusRead r = ReadRetraceStatus(ClockNs());
//   if (r.atNs > now) SleepUntilNs(r.atNs);   // the bit would not have changed
//   if (r.status) ...                         // a retrace began: show the frame
//
// Every read returns the other value than the read before it: a read that would
// see the bit unchanged waits for its next change instead of spinning, so
// WaitRetrace's two polling loops cost two sleeps per frame.
//
// The bit stays set from the start of a retrace until FrameLeadNs before the
// next one. The game, which starts its frame when the bit drops, thus builds
// each frame just before the retrace that shows it and sees keys typed up to
// that moment; a frame that takes longer than the lead is shown late, not lost.
#pragma once

#include <cstdint>
#include <vector>

constexpr int64_t DotClockHz = 25175000;
constexpr int64_t DotsPerFrame = 800 * 449;
constexpr double FramePeriodNs = 1e9 * double(DotsPerFrame) / double(DotClockHz);

// How long so many frames last at the VGA's own rate, in hundredths of a
// second, rounded.
constexpr int64_t FrameCentiseconds(int64_t frames) {
    return (frames * DotsPerFrame * 200 + DotClockHz) / (2 * DotClockHz);
}
constexpr int64_t FrameLeadNs = 3000000;

// Monotonic wall clock and the process's CPU time, in nanoseconds.
int64_t ClockNs();
int64_t CpuTimeNs();
// Sleeps until ClockNs() reaches t (returns at once when it has).
void SleepUntilNs(int64_t t);

struct RetraceTimer {
    bool running;
    int64_t startNs;     // retrace 0 begins here
    uint8_t lastStatus;  // what the previous read returned
};
extern RetraceTimer Retrace;

// The display starts a retrace now (a mode switch restarts the CRTC).
void StartRetraceTimer(int64_t nowNs);
// When retrace number frame begins.
int64_t RetraceBeginNs(int64_t frame);

struct StatusRead {
    uint8_t status;  // StatusRetrace or 0
    int64_t atNs;    // when the read sees it: nowNs, or the bit's next change
    bool began;      // a retrace begins with this read: a frame goes on screen
};
// One read of the display status at nowNs (starts the timer on first use).
StatusRead ReadRetraceStatus(int64_t nowNs);

// ---------------------------------------------------------------- figures

struct FrameStatistics {
    bool enabled;
    std::vector<int64_t> shownNs;    // when each frame went on screen
    std::vector<int64_t> latencyNs;  // host key event to the frame that answered it
    int64_t cpuAtFirstNs;
    bool unpaced;  // frames came as fast as the machine allows: no retrace to keep
};
extern FrameStatistics Stats;

// A frame is on screen now.
void StatsFrameShown(int64_t nowNs);
// One line on standard error: frames shown, mean period, 99th percentile of
// the periods' deviation from 1/70.086 s, CPU time per second of wall time
// (from the first frame on) and, when withLatency, the key-to-present latency.
// Unpaced, only the frames and their mean period: the rest would measure the
// machine's speed against a retrace that nobody waited for.
void StatsReport(const char* program, bool withLatency);
