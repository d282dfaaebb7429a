// soak - the game for a long run with a random player, watching that it stays
// within its bounds.
//
//   soak --data data --frames 1000000 --seed 1 --keys-seed 1
//
// The key script comes from a fixed seed: taps, held keys, bursts that fill
// the keyboard buffer, extended keys; never Escape and never Ctrl-Break. The
// run ends as if Escape were pressed at the last frame. Checked on the way:
//   - the game ends with exit code 0 after exactly that many frames;
//   - no flight lasts longer than the slowest flight the physics allows, and
//     every flight ends in the water, on the picture or at the right edge;
//   - the heap in use stays what it was after the start-up;
//   - the process's peak memory does not grow after the first tenth of the run.
// Prints its figures at the end; exit code 0 when every check held, 70 when
// one failed, or the game's own code when it ended otherwise.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "arith/real48.h"
#include "files/cmdline.h"
#include "files/hostfile.h"
#include "game/aim.h"
#include "game/game.h"
#include "game/particle.h"
#include "host/headless.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "programs/startup.h"
#include "screen/display.h"

constexpr int SoakFailed = 70;

// Keys the random player uses: make code and character (0 for an extended key).
struct SoakKey {
    uint8_t make;
    uint8_t ch;
};
static const SoakKey PlayerKeys[] = {
    {ScanSpace, ' '}, {ScanSpace, ' '}, {ScanEnter, 13}, {ScanA, 'a'},  {ScanX, 'x'},   {Scan5, '5'},
    {ScanQ, 'q'},     {ScanUp, 0},      {ScanDown, 0},   {ScanLeft, 0}, {ScanRight, 0},
};

struct SoakFigures {
    uint32_t frames;       // asked for
    uint32_t flightBound;  // frames a flight may last at most
    uint32_t heapAfterStart;
    uint32_t framesSeen;
    uint32_t shots;
    uint32_t flight;  // frames of the flight going on
    uint32_t longestFlight;
    uint32_t longestAtShot;
    uint32_t inWater, onPicture, atRightEdge, offScreen;
    long rssAtTenthKb;
    long rssSlackKb;
    bool checkRss;
    size_t keyEvents;
    std::chrono::steady_clock::time_point started;
};
static SoakFigures Soak;

[[noreturn]] static void CheckFailed(const std::string& what) {
    std::printf("soak: FAIL at frame %u: %s\n", Soak.framesSeen, what.c_str());
    FinishStandardOutput();
    std::exit(SoakFailed);
}

static long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The slowest flight: the ball goes straight up at the highest launch speed
// (power 30, speed 6) and is stopped at the latest when its row reaches 200,
// below the screen, where every pixel reads as solid. Any other flight ends
// sooner: it is stopped on the way, or it rises less and falls back earlier.
// Stepped by the game's own step on an empty frame, cleared before each step
// as the frame loop clears it.
static uint32_t SlowestFlight() {
    static uint8_t frame[ScreenBytes];
    uint8_t* const shown = BackBuffer;
    BackBuffer = frame;
    Particle ball{};
    InitParticle(ToReal48(ToExtended(LaunchX)), ToReal48(ToExtended(LaunchY)), ToReal48(ToExtended(90)),
                 ToReal48(ToExtended(30) / ToExtended(5)), ToReal48(BallGravity), BallColour, ball);
    uint32_t steps = 0;
    do {
        ClearBuffer();
        StepParticle(ball);
        steps++;
    } while (!ball.stopped);
    BackBuffer = shown;
    return steps;
}

static std::vector<HeadlessKeyEvent> MakeKeyScript(uint32_t frames, uint32_t seed) {
    std::mt19937 rng(seed);
    auto below = [&](uint32_t n) { return uint32_t(rng() % n); };
    std::vector<HeadlessKeyEvent> events;
    const uint32_t keyCount = sizeof PlayerKeys / sizeof PlayerKeys[0];
    for (uint32_t frame = 1 + below(100); frame < frames;) {
        const uint32_t kind = below(100);
        const uint32_t presses = kind < 5 ? 2 + below(20) : 1;  // a burst overfills the 15-stroke buffer
        const uint32_t held = kind >= 5 && kind < 12 ? 1 + below(200) : 1;
        for (uint32_t i = 0; i < presses; i++) {
            const SoakKey& k = PlayerKeys[below(keyCount)];
            events.push_back({frame, k.make, k.ch, HeadlessKeyAction::Press});
            events.push_back({frame + held, k.make, 0, HeadlessKeyAction::Release});
        }
        const uint32_t gap = below(100);
        frame += gap < 15 ? 1 : gap < 75 ? 2 + below(60) : 62 + below(400);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const HeadlessKeyEvent& a, const HeadlessKeyEvent& b) { return a.frame < b.frame; });
    for (const HeadlessKeyEvent& e : events)
        if (e.make == ScanEscape || e.action == HeadlessKeyAction::CtrlBreak)
            Refuse("the key script must not end the game");
    return events;
}

// Where the ball's flight ended, in the frame in which it stopped.
static void CountLanding(const Particle& ball) {
    const Extended x = ToExtended(ball.x);
    const int32_t column = Trunc(x), row = Trunc(ToExtended(ball.y));
    const ImageSlot& channel = ImageTable.slots[ChannelSlot];
    const int32_t top = ChannelY;
    if (x >= ToExtended(ScreenWidth)) {
        Soak.atRightEdge++;
    } else if (column < 0 || row >= ScreenHeight) {
        Soak.offScreen++;
        CheckFailed("a flight ended off the screen at (" + std::to_string(column) + ", " + std::to_string(row) + ")");
    } else if (row >= top && row - top < channel.height && column < channel.width &&
               channel.pixels[(row - top) * channel.width + column] == ColourWater) {
        Soak.inWater++;
    } else {
        Soak.onPicture++;
    }
}

static void FrameDone(uint32_t frame) {
    Soak.framesSeen = frame;
    if (frame == 1) Soak.heapAfterStart = HeapInUse();
    if (HeapInUse() != Soak.heapAfterStart)
        CheckFailed("heap in use " + std::to_string(HeapInUse()) + " bytes, after the start-up " +
                    std::to_string(Soak.heapAfterStart));

    const Particle& ball = Particles[Ball];
    if (!ball.stopped) {
        if (Soak.flight == 0) Soak.shots++;
        Soak.flight++;
        if (Soak.flight > Soak.longestFlight) {
            Soak.longestFlight = Soak.flight;
            Soak.longestAtShot = Soak.shots;
        }
        if (Soak.flight > Soak.flightBound)
            CheckFailed("shot " + std::to_string(Soak.shots) + " has flown " + std::to_string(Soak.flight) +
                        " frames, more than the slowest flight (" + std::to_string(Soak.flightBound) + ")");
    } else if (Soak.flight > 0) {
        Soak.flight = 0;
        CountLanding(ball);
    }
    if (frame == Soak.frames / 10) Soak.rssAtTenthKb = PeakRssKb();
}

static uint8_t ProgramEnd(uint32_t, uint8_t status) {
    if (Soak.framesSeen == 0 && status != 0) {
        // The game stopped in its start-up (its own lines say why): no run to sum up.
        std::printf("soak: FAIL: the game stopped before its first frame with exit code %u\n", unsigned(status));
        FinishStandardOutput();
        return status;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Soak.started).count();
    const long rssEnd = PeakRssKb();
    std::printf("soak: %u frames in %.1f s (%.0f a second), %zu key events\n", Soak.framesSeen, seconds,
                seconds > 0 ? Soak.framesSeen / seconds : 0.0, Soak.keyEvents);
    std::printf("soak: %u shots: %u in the water, %u on the picture, %u out at the right edge, %u off the screen\n",
                Soak.shots, Soak.inWater, Soak.onPicture, Soak.atRightEdge, Soak.offScreen);
    std::printf("soak: longest flight %u frames (shot %u); the slowest the physics allows is %u\n", Soak.longestFlight,
                Soak.longestAtShot, Soak.flightBound);
    std::printf("soak: heap in use %u bytes after the start-up and %u at the end\n", Soak.heapAfterStart, HeapInUse());
    std::printf("soak: peak memory %ld KB at a tenth of the run, %ld KB at the end\n", Soak.rssAtTenthKb, rssEnd);
    if (status != 0) {
        std::printf("soak: FAIL: the game ended with exit code %u\n", unsigned(status));
        FinishStandardOutput();
        return status;  // the process ends with the game's own code
    }
    if (Soak.framesSeen != Soak.frames) CheckFailed("the game ended before the last frame");
    if (Soak.shots == 0) CheckFailed("not one shot was fired");
    if (Soak.checkRss && Soak.rssAtTenthKb > 0 && rssEnd > Soak.rssAtTenthKb + Soak.rssSlackKb)
        CheckFailed("peak memory grew by " + std::to_string(rssEnd - Soak.rssAtTenthKb) + " KB after the first tenth");
    std::printf("soak: passed\n");
    FinishStandardOutput();
    return status;
}

int main(int argc, char** argv) {
    std::string dataDir;
    uint32_t frames = 1000000, seed = 1, keysSeed = 1;
    long slack = 1024;
    bool noRss = false;
    CLI::App app;
    CommandLineStart(app, "soak",
                     "The game for a long run with a random player, watching that it stays within its bounds.");
    AddDataOption(app, dataDir);
    AddFramesOption(app, frames, 10, "1000000");
    AddSeedOption(app, "1", [&seed](uint32_t s) { seed = s; });
    AddNumber(app, "--keys-seed", keysSeed, 0, UINT32_MAX, "K", "the seed of the random player (default 1)");
    AddNumber(app, "--rss-slack-kb", slack, 0, 1u << 30, "KB", "how much the peak memory may grow (default 1024)");
    app.add_flag("--no-rss", noRss, "leave the peak memory unchecked");
    CommandLineParse(app, argc, argv);
    const bool checkRss = !noRss;
    EnterDataFolder(dataDir);

    Soak.frames = uint32_t(frames);
    Soak.flightBound = SlowestFlight();
    Soak.checkRss = checkRss;
    Soak.rssSlackKb = slack;
    RandomSeedFixed = true;
    RandomSeedValue = uint32_t(seed);
    Run.endFrame = uint32_t(frames);
    Run.hooks = {FrameDone, ProgramEnd};
    Headless.keys = MakeKeyScript(uint32_t(frames), uint32_t(keysSeed));
    Soak.keyEvents = Headless.keys.size();
    Soak.started = std::chrono::steady_clock::now();
    RunGame();
}
