// The page's retrace count: 70.086 frames a second from the timestamps of any
// display's refresh callbacks, a hidden page standing still, no burst after.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/pacing.h"
#include "host/web/web_pacing.h"

namespace {

constexpr double RetracesPerSecond = double(DotClockHz) / double(DotsPerFrame);  // 70.086...
constexpr int64_t Second = 1000000000;
constexpr int64_t T0 = 5 * Second;  // the page's clock does not start at 0

// A repeatable jitter in [-amplitude, amplitude] nanoseconds.
struct Jitter {
    uint32_t state;
    int64_t amplitude;
    int64_t Next() {
        state = state * 1664525u + 1013904223u;
        if (amplitude == 0) return 0;
        return int64_t(state >> 8) % (2 * amplitude + 1) - amplitude;
    }
};

struct Display {
    const char* name;
    double hz;
    int64_t jitterNs;
    std::vector<int64_t> gapsAtNs;  // a callback is late by a gap at these times (from T0) ...
    int64_t gapNs;                  // ... of this length
};

TEST(WebPacing, CountStaysWithinOneFrameOfTheVgaRateOverAMinuteOnAnyDisplay) {
    const std::vector<Display> displays = {
        {"60 Hz", 60, 0, {}, 0},
        {"75 Hz", 75, 0, {}, 0},
        {"120 Hz", 120, 0, {}, 0},
        {"144 Hz", 144, 0, {}, 0},
        {"59.94 Hz with 3 ms jitter", 59.94, 3000000, {}, 0},
        {"144 Hz with 1 ms jitter", 144, 1000000, {}, 0},
        {"60 Hz, busy for 0.4 s now and then", 60, 500000, {7 * Second, 21 * Second, 50 * Second}, 400000000},
        {"75 Hz, stalled for 1.9 s twice", 75, 0, {10 * Second, 33 * Second}, 1900000000},
        {"30 Hz, a slow phone", 30, 2000000, {}, 0},
    };
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        WebPacing p{};
        Jitter jitter{7, d.jitterNs};
        const double period = 1e9 / d.hz;
        int64_t previous = 0, maxStep = 0;
        size_t gap = 0;
        int64_t late = 0;
        for (int64_t k = 0;; k++) {
            int64_t t = int64_t(std::llround(double(k) * period)) + late;
            if (gap < d.gapsAtNs.size() && t >= d.gapsAtNs[gap]) {
                late += d.gapNs;
                t += d.gapNs;
                gap++;
            }
            if (t > 60 * Second) break;
            if (k > 0) t += jitter.Next();
            const int64_t due = WebFramesDue(p, T0 + t);
            EXPECT_LE(std::fabs(double(due) - double(t) / 1e9 * RetracesPerSecond), 1.0) << "at " << t << " ns";
            EXPECT_GE(due, previous);
            if (k > 0) maxStep = std::max(maxStep, due - previous);
            previous = due;
        }
        // Without gaps a callback never owes more frames than its period holds, plus one.
        if (d.gapsAtNs.empty()) {
            EXPECT_LE(maxStep, int64_t(std::ceil(RetracesPerSecond / d.hz)) + 1);
        }
    }
}

TEST(WebPacing, TheFirstCallbackShowsTheFirstFrameAndEachPeriodOfDotsAddsOne) {
    WebPacing p{};
    EXPECT_EQ(WebFramesDue(p, T0), 1);
    EXPECT_EQ(WebFramesDue(p, T0 + 14268123), 1);  // 800 x 449 dots at 25.175 MHz: 14,268,123.1 ns
    EXPECT_EQ(WebFramesDue(p, T0 + 14268124), 2);
    // 25,175,000 retraces take exactly 359,200 s: nothing drifts.
    WebPacing q{};
    WebPacingStart(q, 0);
    for (int64_t t = Second; t <= int64_t(359200) * Second; t += Second) WebFramesDue(q, t);
    EXPECT_EQ(WebFramesDue(q, int64_t(359200) * Second), 25175000 + 1);
}

TEST(WebPacing, AHiddenPageStandsStillAndResumesWithoutABurst) {
    // Hidden for less than the catch-up (a quick switch of tabs) and for longer.
    for (const int64_t hiddenNs : {int64_t(1500000000), 30 * Second}) {
        SCOPED_TRACE(hiddenNs);
        WebPacing p{};
        const int64_t frame = Second / 60;
        int64_t t = 0;
        for (; t < 10 * Second; t += frame) WebFramesDue(p, T0 + t);
        const int64_t beforeHide = WebFramesDue(p, T0 + t);
        WebPacingHide(p, T0 + t);
        // Some browsers still call back now and then while hidden.
        EXPECT_EQ(WebFramesDue(p, T0 + t + hiddenNs / 2), beforeHide);
        t += hiddenNs;
        WebPacingShow(p, T0 + t);
        const int64_t afterShow = WebFramesDue(p, T0 + t + frame);
        EXPECT_LE(afterShow - beforeHide, 2);
        const int64_t end = t + 20 * Second;
        for (; t < end; t += frame) WebFramesDue(p, T0 + t);
        // 30 s were played: 10 before, 20 after, plus the retrace under way at the hiding.
        EXPECT_NEAR(double(WebFramesDue(p, T0 + t)), double(t - hiddenNs) / 1e9 * RetracesPerSecond, 2.0);
    }
}

TEST(WebPacing, ASilenceLongerThanTheCatchUpCountsAsAPause) {
    struct Case {
        int64_t silenceNs;
        int64_t framesOwed;  // frames the first callback after it may bring
    } cases[] = {
        {WebCatchUpNs - 1000000, int64_t((WebCatchUpNs - 1000000) / 1e9 * RetracesPerSecond) + 1},
        {WebCatchUpNs + 1000000, 0},
        {600 * Second, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silenceNs);
        WebPacing p{};
        int64_t t = 0;
        for (; t < Second; t += Second / 60) WebFramesDue(p, T0 + t);
        const int64_t before = WebFramesDue(p, T0 + t);
        const int64_t after = WebFramesDue(p, T0 + t + c.silenceNs);
        EXPECT_LE(after - before, c.framesOwed);
        EXPECT_GE(after - before, c.framesOwed - 1);
        // ... and the count goes on at the VGA's rate from there.
        EXPECT_NEAR(double(WebFramesDue(p, T0 + t + c.silenceNs + Second) - after), RetracesPerSecond, 1.0);
    }
}

TEST(WebPacing, TimestampsThatGoBackNeverTakeFramesBack) {
    WebPacing p{};
    WebFramesDue(p, T0);
    const int64_t due = WebFramesDue(p, T0 + 100000000);
    EXPECT_EQ(WebFramesDue(p, T0 + 50000000), due);
    EXPECT_EQ(WebFramesDue(p, T0 + 100000000), due);
    EXPECT_GT(WebFramesDue(p, T0 + 120000000), due);
}

}  // namespace
