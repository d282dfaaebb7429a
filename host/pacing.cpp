// pacing.cpp - the retrace clock of mode 13h and the figures of a timed run.
#include "host/pacing.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#ifdef _WIN32
#include "host/windows.h"
#endif

// Turns a monotonic nanosecond clock into a simulated retrace bit, and condenses the times of
// shown frames into one line of figures. ReadRetraceStatus finds the current frame through FrameAt
// and answers with the opposite of its last answer and the time when that holds; Retrace carries
// this state between calls. Separately, StatsFrameShown gathers times in Stats for StatsReport,
// and both do nothing unless Stats.enabled is set.
RetraceTimer Retrace = {false, 0, 0};
FrameStatistics Stats;

static int64_t ReadClock(clockid_t id) {
    timespec ts;
    clock_gettime(id, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t ClockNs() { return ReadClock(CLOCK_MONOTONIC); }

int64_t CpuTimeNs() { return ReadClock(CLOCK_PROCESS_CPUTIME_ID); }

#ifdef _WIN32
// Windows' sleeps are coarse unless asked otherwise (host/windows.h).
void SleepUntilNs(int64_t t) {
    // A sleep may end early, so the clock is read again until t is reached.
    for (int64_t now = ClockNs(); now < t; now = ClockNs()) SleepNs(t - now);
}
#else
void SleepUntilNs(int64_t t) {
    timespec ts;
    ts.tv_sec = time_t(t / 1000000000);
    ts.tv_nsec = long(t % 1000000000);
    // The deadline is absolute, so a sleep cut short by a signal resumes with the same ts and does
    // not drift.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}
#endif

// Leaves lastStatus alone, so reads keep alternating across a restart.
void StartRetraceTimer(int64_t nowNs) {
    Retrace.running = true;
    Retrace.startNs = nowNs;
}

// Whole dots keep the period exact over any length of run.
int64_t RetraceBeginNs(int64_t frame) {
    // The product needs 128 bits: 64 would overflow after some 25,000 frames, about six minutes.
    return Retrace.startNs + int64_t(__int128(frame) * DotsPerFrame * 1000000000 / DotClockHz);
}

// Inverts RetraceBeginNs. Both divisions round down: 14268123 ns after the start the estimate is
// 0, yet RetraceBeginNs(1) is exactly there, so the second loop corrects it to 1.
static int64_t FrameAt(int64_t nowNs) {
    int64_t frame = int64_t(__int128(nowNs - Retrace.startNs) * DotClockHz / (__int128(DotsPerFrame) * 1000000000));
    // The two roundings may disagree by one.
    while (frame > 0 && RetraceBeginNs(frame) > nowNs) frame--;
    while (RetraceBeginNs(frame + 1) <= nowNs) frame++;
    return frame;
}

StatusRead ReadRetraceStatus(int64_t nowNs) {
    if (!Retrace.running) StartRetraceTimer(nowNs);
    if (nowNs < Retrace.startNs) nowNs = Retrace.startNs;
    const int64_t frame = FrameAt(nowNs);
    const int64_t next = RetraceBeginNs(frame + 1);
    const int64_t bitDrops = next - FrameLeadNs;
    const uint8_t bit = nowNs < bitDrops ? StatusRetrace : 0;
    StatusRead r;
    // A change that has already happened is reported at nowNs; otherwise the answer is the next
    // change, still ahead. With the start at 0 and a set bit read last, a read at 5 ms gives 0 at
    // 11.268 ms, and a read then gives StatusRetrace at 14.268 ms.
    if (bit != Retrace.lastStatus) {
        r = {bit, nowNs, false};
    } else if (bit) {
        r = {0, bitDrops, false};
    } else {
        r = {StatusRetrace, next, false};
    }
    // Reads alternate, so a set bit is always a new retrace.
    r.began = r.status != 0;
    // Keeps the answer given, not the bit at nowNs, since the answer may lie ahead of the clock.
    Retrace.lastStatus = r.status;
    return r;
}

// ---------------------------------------------------------------- figures

void StatsFrameShown(int64_t nowNs) {
    if (!Stats.enabled) return;
    // The CPU baseline is taken at the first frame, which leaves startup out of the figure.
    if (Stats.shownNs.empty()) Stats.cpuAtFirstNs = CpuTimeNs();
    Stats.shownNs.push_back(nowNs);
}

static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

static std::string Format(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void StatsReport(const char* program, bool withLatency) {
    if (!Stats.enabled) return;
    const size_t n = Stats.shownNs.size();
    std::string line = Format("%s: %zu frames shown", program, n);
    if (n >= 2 && Stats.unpaced) {
        const double mean = double(Stats.shownNs[n - 1] - Stats.shownNs[0]) / double(n - 1);
        line += Format(", mean period %.4f ms", mean / 1e6);
        if (mean > 0) line += Format(" (%.0f frames a second, not paced)", 1e9 / mean);
    } else if (n >= 2) {
        std::vector<double> deviation;
        for (size_t i = 1; i < n; i++)
            deviation.push_back(std::fabs(double(Stats.shownNs[i] - Stats.shownNs[i - 1]) - FramePeriodNs));
        std::sort(deviation.begin(), deviation.end());
        // Nearest rank, counted from 0: 10 deviations give index 9, the largest. Two frames
        // already give one deviation, so the index cannot fall below 0.
        const size_t p99 = size_t(std::ceil(0.99 * double(deviation.size()))) - 1;
        const double mean = double(Stats.shownNs[n - 1] - Stats.shownNs[0]) / double(n - 1);
        // Wall time runs to this report, as the CPU time does, not to the last frame.
        const int64_t wall = ClockNs() - Stats.shownNs[0];
        const double cpuPerSecond = wall > 0 ? double(CpuTimeNs() - Stats.cpuAtFirstNs) / double(wall) * 1000.0 : 0;
        line += Format(", mean period %.4f ms (%.3f Hz), p99 deviation %.3f ms, CPU %.1f ms/s (%.2f%% of a core)",
                       mean / 1e6, 1e9 / mean, deviation[p99] / 1e6, cpuPerSecond, cpuPerSecond / 10);
    }
    if (withLatency) {
        const std::vector<int64_t>& l = Stats.latencyNs;
        if (l.empty()) {
            line += ", key-to-present latency: no keys";
        } else {
            double sum = 0;
            int64_t max = 0;
            for (int64_t v : l) {
                sum += double(v);
                max = std::max(max, v);
            }
            line += Format(", key-to-present latency mean %.1f ms, max %.1f ms (%zu %s)", sum / double(l.size()) / 1e6,
                           double(max) / 1e6, l.size(), l.size() == 1 ? "key" : "keys");
        }
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}
