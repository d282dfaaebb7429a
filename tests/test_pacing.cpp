// The retrace at the VGA's own pace: when the status bit changes, what a read
// sees, how runs are measured; and splash-headless --realtime --stats.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iomanip>
#include <regex>
#include <sstream>
#include <thread>

#include "host/pacing.h"
#include "platform/platform.h"
#include "tests/support/run.h"

namespace {

constexpr int64_t Start = 1000000000;  // an arbitrary start, 1 s into the clock

struct Pacing : testing::Test {
    void SetUp() override {
        Retrace = RetraceTimer{};
        StartRetraceTimer(Start);
    }
};

TEST_F(Pacing, RetracesComeEvery800By449DotsOfTheDotClockWithoutDrift) {
    EXPECT_EQ(RetraceBeginNs(0), Start);
    EXPECT_EQ(RetraceBeginNs(1) - Start, 14268123);          // 359200 / 25.175 MHz, whole ns
    EXPECT_EQ(RetraceBeginNs(70086) - Start, 999995678252);  // about 1 s short of 1000 s
    // After 25,175,000 frames exactly 359,200 s have passed: no rounding builds up.
    EXPECT_EQ(RetraceBeginNs(25175000) - Start, int64_t(359200) * 1000000000);
}

TEST_F(Pacing, ReadsAlternateAndAnUnchangedBitWaitsForItsNextChange) {
    // The bit is set from a retrace's start until the lead before the next one.
    const int64_t drop0 = RetraceBeginNs(1) - FrameLeadNs;
    struct Case {
        int64_t now;
        uint8_t status;
        int64_t at;
        bool began;
    } cases[] = {
        {Start + 5, StatusRetrace, Start + 5, true},           // in a retrace, the last read saw none
        {Start + 10, 0, drop0, false},                         // still in it: wait for the drop
        {drop0 + 20, StatusRetrace, RetraceBeginNs(1), true},  // bit clear as last read: wait for the next
        {RetraceBeginNs(1) + 1, 0, RetraceBeginNs(2) - FrameLeadNs, false},
        // A slow frame: the next read comes when retrace 3 is under way.
        {RetraceBeginNs(3) + 2000000, StatusRetrace, RetraceBeginNs(3) + 2000000, true},
        // ... and one that comes after retrace 4's bit dropped misses it.
        {RetraceBeginNs(4) - 1000, 0, RetraceBeginNs(4) - 1000, false},
        {RetraceBeginNs(4) - 500, StatusRetrace, RetraceBeginNs(4), true},
    };
    for (const Case& c : cases) {
        const StatusRead r = ReadRetraceStatus(c.now);
        EXPECT_EQ(r.status, c.status) << c.now - Start;
        EXPECT_EQ(r.atNs, c.at) << c.now - Start;
        EXPECT_EQ(r.began, c.began) << c.now - Start;
    }
}

TEST_F(Pacing, WaitRetraceSeesOneRetracePerPeriodWhateverTheFramesCost) {
    // The two polling loops of WaitRetrace, with a frame's work between them
    // that takes from nothing to most of the lead: one frame per retrace.
    int64_t now = Start + 1;
    for (int frame = 0; frame < 200; frame++) {
        StatusRead r = ReadRetraceStatus(now);
        ASSERT_TRUE(r.began);
        ASSERT_EQ(r.atNs, std::max(now, RetraceBeginNs(frame)));
        now = std::max(now, r.atNs) + 300000;  // presenting
        r = ReadRetraceStatus(now);
        ASSERT_EQ(r.status, 0);
        now = std::max(now, r.atNs) + (frame % 5) * FrameLeadNs / 6;  // the game's frame
    }
}

TEST(PacingStats, ReportHasFramesMeanPeriodDeviationAndCpu) {
    Stats = FrameStatistics{};
    Stats.enabled = true;
    // Periods of 14, 14.5, 14 ms; the 99th percentile deviation is the largest.
    const int64_t base = ClockNs() - 42500000;
    for (int64_t t : {0, 14000000, 28500000, 42500000}) StatsFrameShown(base + t);
    Stats.latencyNs = {5000000, 12000000};
    testing::internal::CaptureStderr();
    StatsReport("splash", true);
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(
        std::regex_match(line, std::regex("splash: 4 frames shown, mean period 14\\.1667 ms \\(70\\.588 Hz\\), "
                                          "p99 deviation 0\\.268 ms, CPU [0-9.]+ ms/s \\([0-9.]+% of a core\\), "
                                          "key-to-present latency mean 8\\.5 ms, max 12\\.0 ms \\(2 keys\\)\n")))
        << line;
    // One key is one key.
    Stats.latencyNs = {5000000};
    testing::internal::CaptureStderr();
    StatsReport("splash", true);
    const std::string one = testing::internal::GetCapturedStderr();
    EXPECT_NE(one.find("max 5.0 ms (1 key)\n"), std::string::npos) << one;
    Stats = FrameStatistics{};
}

// ------------------------------------------------------------ splash-headless

// What the machine can do now: the mean period of 60 plain sleeps, each to
// the next retrace's time, measured as the run's report measures its frames
// (first wake to last). A machine that holds processes up wakes them late.
double PlainSleepPeriodMs() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point first, last;
    for (int i = 0; i < 60; i++) {
        std::this_thread::sleep_until(start + std::chrono::nanoseconds(int64_t(i * FramePeriodNs)));
        last = Clock::now();
        if (i == 0) first = last;
    }
    return std::chrono::duration<double, std::milli>(last - first).count() / 59;
}

struct Realtime : testing::Test {
    TempDir dir;
    void SetUp() override { WriteTestData(dir.path); }
};

TEST_F(Realtime, PacedRunPlaysTheSameGameAndReportsItsPace) {
    const std::vector<std::string> game = {"--data", dir.path, "--frames",          "60",      "--seed",
                                           "7",      "--keys", "20:space,30:space", "--trace", "-"};
    const RunResult instant = RunHeadless(game);
    ASSERT_EQ(instant.exitCode, 0) << instant.err;
    EXPECT_EQ(instant.err, "");

    std::vector<std::string> paced = game;
    paced.insert(paced.end(), {"--realtime", "--stats"});
    // The measured pace is the wall clock's: a run that the machine holds up
    // for a few milliseconds near its end (a loaded two-core machine) comes
    // out slow by that over 59 periods. Such a run is tried again, three runs
    // in all, each miss followed by plain sleeps of the same periods: a miss
    // is the pacing's only when the machine kept the pace just after it, every
    // time; otherwise the machine is too busy to judge. Under an emulator (a
    // cross build's tests) the pace is the emulator's: one run.
    const bool native = std::string(SPLASH_EMULATOR).empty();
    const double period = FramePeriodNs / 1e6, tolerance = 0.15;
    bool onTime = false, machineLate = false;
    std::string reports, figures;
    for (int run = 0; run < (native ? 3 : 1); run++) {
        const auto begin = std::chrono::steady_clock::now();
        const RunResult r = RunHeadless(paced);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, instant.out);  // the pace changes nothing in the game
        EXPECT_GE(seconds, 59 * FramePeriodNs / 1e9);
        std::smatch m;
        ASSERT_TRUE(
            std::regex_match(r.err, m,
                             std::regex("splash-headless: 60 frames shown, mean period ([0-9.]+) ms \\([0-9.]+ Hz\\), "
                                        "p99 deviation [0-9.]+ ms, CPU [0-9.]+ ms/s \\([0-9.]+% of a core\\)\n")))
            << r.err;
        const double mean = std::stod(m[1]);
        reports += r.err;
        if ((onTime = std::fabs(mean - period) <= tolerance)) break;
        if (!native) continue;
        const double plain = PlainSleepPeriodMs();
        machineLate = machineLate || std::fabs(plain - period) > tolerance;
        std::ostringstream figure;
        figure << std::fixed << std::setprecision(4) << " " << mean << " ms (plain sleeps " << plain << " ms);";
        figures += figure.str();
    }
    if (!native || onTime) return;
    if (machineLate)
        GTEST_SKIP() << "the machine was too busy to judge the pace: the runs' and plain sleeps' mean periods, "
                     << std::fixed << std::setprecision(4) << period << " ms wanted:" << figures;
    ADD_FAILURE() << std::fixed << std::setprecision(4) << "the paced runs missed " << period
                  << " ms a frame by more than " << tolerance << " ms while plain sleeps kept it:" << figures << "\n"
                  << reports;
}

TEST_F(Realtime, WithoutRealtimeRetracesAreInstant) {
    const auto begin = std::chrono::steady_clock::now();
    const RunResult r = RunHeadless({"--data", dir.path, "--frames", "700", "--stats"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_LT(seconds, 5.0);  // 700 paced frames would take 10 s
    // Only what means something without a retrace to keep: no deviation, no CPU.
    EXPECT_TRUE(std::regex_match(
        r.err,
        std::regex(
            "splash-headless: 700 frames shown, mean period [0-9.]+ ms \\([0-9]+ frames a second, not paced\\)\n")))
        << r.err;
}

}  // namespace
