// web_pacing.h - the VGA's 70.086 Hz retraces counted against a page's clock.
//
// A browser calls the page back once per refresh of its display, at 60, 75,
// 120, 144 Hz or whatever the display runs at, with a timestamp. How many
// retraces have begun by then is a function of the timestamps alone, so the
// game keeps the VGA's pace on any display: on average 70.086 frames a second,
// one or more per callback, or none.
//
//   WebPacing p{};
//   WebPacingStart(p, t0);              // retrace 0 begins at the first callback
//   int64_t due = WebFramesDue(p, t);   // retraces begun by t (1 at t0)
//   WebPacingHide(p, t); ... WebPacingShow(p, t2);   // a hidden page stands still
//
// A hidden page counts no retraces, and it resumes where it stopped: no
// burst of frames to catch up. A gap between callbacks of up to
// WebCatchUpNs is caught up (a busy moment of the page), a longer one counts
// as a pause (the machine slept without telling the page).
#pragma once

#include <cstdint>

constexpr int64_t WebCatchUpNs = 2000000000;

struct WebPacing {
    bool started;
    bool hidden;
    int64_t originNs;  // retrace `base` begins here
    int64_t base;      // retraces counted before originNs
    int64_t lastNs;    // the latest timestamp seen
    int64_t lastDue;   // what WebFramesDue last returned
};

// Retrace 0 begins at nowNs.
void WebPacingStart(WebPacing& p, int64_t nowNs);
// The number of retraces that have begun by nowNs; never less than the last
// answer, whatever the timestamps do. Starts the count when not yet started.
int64_t WebFramesDue(WebPacing& p, int64_t nowNs);
// The page is hidden from nowNs on, or shown again at nowNs.
void WebPacingHide(WebPacing& p, int64_t nowNs);
void WebPacingShow(WebPacing& p, int64_t nowNs);
