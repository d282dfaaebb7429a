// web_pacing.cpp - retraces due by a page's timestamps.
#include "host/web/web_pacing.h"

#include "host/pacing.h"

// Whole retraces within ns nanoseconds of the origin, in whole dots as the
// retrace clock counts them, so that no rounding builds up over a long game.
static int64_t RetracesIn(int64_t ns) {
    if (ns <= 0) return 0;
    return int64_t(__int128(ns) * DotClockHz / (__int128(DotsPerFrame) * 1000000000));
}

// The count goes on from `due` as from a new origin at nowNs.
static void Restart(WebPacing& p, int64_t nowNs, int64_t due) {
    p.originNs = nowNs;
    p.base = due;
    p.lastNs = nowNs;
    p.lastDue = due;
}

void WebPacingStart(WebPacing& p, int64_t nowNs) {
    p = WebPacing{};
    p.started = true;
    Restart(p, nowNs, 1);  // retrace 0 begins at once
}

int64_t WebFramesDue(WebPacing& p, int64_t nowNs) {
    if (!p.started) WebPacingStart(p, nowNs);
    if (p.hidden || nowNs <= p.lastNs) return p.lastDue;
    // A long silence of a visible page: the machine slept, the game did not.
    if (nowNs - p.lastNs > WebCatchUpNs) Restart(p, nowNs, p.lastDue);
    const int64_t due = p.base + RetracesIn(nowNs - p.originNs);
    p.lastNs = nowNs;
    if (due > p.lastDue) p.lastDue = due;
    return p.lastDue;
}

void WebPacingHide(WebPacing& p, int64_t nowNs) {
    if (p.hidden) return;
    WebFramesDue(p, nowNs);
    p.hidden = true;
}

void WebPacingShow(WebPacing& p, int64_t nowNs) {
    if (!p.hidden) return;
    p.hidden = false;
    // The retrace under way when the page was hidden goes on from here.
    Restart(p, nowNs, p.lastDue);
}
