// bench_frame.cpp - what one frame of the game costs, whole and step by step,
// beside the least that any frame must cost: clearing and copying 64,000 bytes.
//
//   splash-bench --benchmark_repetitions=5 --benchmark_out=b.json
//   python3 bench/ratios.py b.json      # each figure as a multiple of the floor
//
// The game is started once on the data in data/ (or $SPLASH_BENCH_DATA) and
// played by a key script to three states, which each benchmark restores
// before every iteration: aiming (frame 3), a flight (frame 60) and the frame
// after a splash, with all twenty droplets in the air (frame 110). The trace
// benchmark goes through the states of frames 90 to 153 in turn.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/convert.h"
#include "game/aim.h"
#include "game/droplets.h"
#include "game/game.h"
#include "game/particle.h"
#include "game/real48.h"
#include "game/status.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/image.h"
#include "tools/record.h"

// ---------------------------------------------------------------- game states

struct GameState {
    Particle particles[ParticleCount];
    Real48 angle, power;
    uint8_t swingCounter;
    int8_t powerStep;
    bool angleLocked, powerLocked;
    uint32_t randSeed;
};

static GameState Aiming, Flight, Splash;

// The states after frames 90 to 153, in order: the end of the flight, the
// splash and the droplets' first bounces, for the trace's sake.
constexpr uint32_t FirstTracedFrame = 90;
constexpr uint32_t TracedFrames = 64;
static GameState Traced[TracedFrames];

static GameState SaveState() {
    GameState s;
    std::memcpy(s.particles, Particles, sizeof Particles);
    s.angle = Angle;
    s.power = Power;
    s.swingCounter = SwingCounter;
    s.powerStep = PowerStep;
    s.angleLocked = AngleLocked;
    s.powerLocked = PowerLocked;
    s.randSeed = RandSeed;
    return s;
}

static void RestoreState(const GameState& s) {
    std::memcpy(Particles, s.particles, sizeof Particles);
    Angle = s.angle;
    Power = s.power;
    SwingCounter = s.swingCounter;
    PowerStep = s.powerStep;
    AngleLocked = s.angleLocked;
    PowerLocked = s.powerLocked;
    RandSeed = s.randSeed;
}

[[noreturn]] static void SetUpFailed(const char* what) {
    std::fprintf(stderr, "splash-bench: %s\n", what);
    std::exit(1);
}

static int DropletsInFlight() {
    int n = 0;
    for (int i = FirstDroplet; i <= LastDroplet; i++)
        if (!Particles[i].stopped && Particles[i].colour == ColourDroplet) n++;
    return n;
}

// Angle fixed in frame 5, power in frame 15; the ball lands in the water in
// frame 109 and throws up the splash in that frame.
static void PlayToTheStates() {
    const char* data = std::getenv("SPLASH_BENCH_DATA");
    if (chdir(data ? data : SPLASH_DATA_DIR) != 0) SetUpFailed("cannot enter the data folder");
    RandomSeedFixed = true;
    RandomSeedValue = 1;
    Headless.keys = {
        {5, 0x39, ' ', KeyPress}, {6, 0x39, 0, KeyRelease}, {15, 0x39, ' ', KeyPress}, {16, 0x39, 0, KeyRelease}};
    StartGame();
    for (uint32_t frame = 1; frame < FirstTracedFrame + TracedFrames; frame++) {
        if (frame == 3) Aiming = SaveState();
        if (frame == 60) Flight = SaveState();
        if (frame == 110) Splash = SaveState();
        RunFrame();
        ReadScanCode();
        if (frame >= FirstTracedFrame) Traced[frame - FirstTracedFrame] = SaveState();
    }

    RestoreState(Aiming);
    if (!Particles[Ball].stopped) SetUpFailed("the ball should be waiting in frame 3");
    RestoreState(Flight);
    if (Particles[Ball].stopped) SetUpFailed("the ball should be flying in frame 60");
    RestoreState(Splash);
    if (!Particles[Ball].stopped || DropletsInFlight() != LastDroplet)
        SetUpFailed("all twenty droplets should be flying in frame 110 (is data/ the default data?)");
    RunFrame();  // VideoMemory now shows a splash, the input of the conversions
}

// ---------------------------------------------------------------- the floor

static void BM_FloorClearAndCopy(benchmark::State& state) {
    for (auto _ : state) {
        std::memset(BackBuffer, 0, ScreenBytes);
        benchmark::ClobberMemory();
        std::memcpy(VideoMemory, BackBuffer, ScreenBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ScreenBytes * 2);
}
BENCHMARK(BM_FloorClearAndCopy)->Name("Floor/ClearAndCopy");

static uint32_t Lookup32[256];
alignas(64) static uint32_t Pixels[ScreenBytes];

// A plain table lookup over the frame, each palette index to a 32-bit pixel;
// out of line, so that each iteration makes the whole pass again.
__attribute__((noinline)) static void LookUpWords(const uint8_t* in, uint32_t* out, const uint32_t* table) {
    for (size_t i = 0; i < size_t(ScreenBytes); i++) out[i] = table[in[i]];
}

static void BM_FloorLookup32(benchmark::State& state) {
    for (int i = 0; i < 256; i++) Lookup32[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
    for (auto _ : state) {
        LookUpWords(VideoMemory, Pixels, Lookup32);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ScreenBytes);
}
BENCHMARK(BM_FloorLookup32)->Name("Floor/Lookup");

// ---------------------------------------------------------------- whole frames

static void BM_Frame(benchmark::State& state, const GameState* from) {
    for (auto _ : state) {
        RestoreState(*from);
        RunFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_Frame, Aiming, &Aiming)->Name("Frame/Aiming");
BENCHMARK_CAPTURE(BM_Frame, Flight, &Flight)->Name("Frame/Flight");
BENCHMARK_CAPTURE(BM_Frame, Splash, &Splash)->Name("Frame/Splash");

// ---------------------------------------------------------------- the steps of a frame

static void BM_ClearBuffer(benchmark::State& state) {
    for (auto _ : state) {
        ClearBuffer();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearBuffer)->Name("Step/ClearBuffer");

static void BM_DrawImage(benchmark::State& state) {
    ClearBuffer();
    for (auto _ : state) {
        DrawImage(0, 165, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawImage)->Name("Step/DrawImage");

static void BM_AimAndLaunch(benchmark::State& state) {
    ClearBuffer();
    DrawImage(0, 165, 1);
    for (auto _ : state) {
        RestoreState(Aiming);
        AimAndLaunch();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AimAndLaunch)->Name("Step/AimAndLaunch");

// The byte a particle's step will draw over, or -1 when it lies outside.
static int PixelIndex(const Particle& p) {
    const int32_t column = Trunc(ToExtended(p.x)), row = Trunc(ToExtended(p.y));
    if (column < 0 || column >= ScreenWidth || row < 0 || row >= ScreenHeight) return -1;
    return row * ScreenWidth + column;
}

// The frame as the particles meet it (channel, and the needle when aiming),
// and the pixels that the steps from `from` draw, to be put back after each
// iteration so that every one meets the same frame.
struct StepScene {
    uint8_t background[ScreenBytes];
    std::vector<int> drawn;
};
static StepScene Scene;

static void SetUpScene(const GameState& from, bool aim, int first, int last) {
    RestoreState(from);
    ClearBuffer();
    DrawImage(0, 165, 1);
    if (aim) AimAndLaunch();
    std::memcpy(Scene.background, BackBuffer, ScreenBytes);
    Scene.drawn.clear();
    for (int i = first; i <= last; i++) {
        Particle p = Particles[i];
        if (p.stopped) continue;
        StepParticle(p);
        const int at = PixelIndex(p);
        if (at >= 0) Scene.drawn.push_back(at);
    }
    std::memcpy(BackBuffer, Scene.background, ScreenBytes);
    RestoreState(from);
}

static void PutBackDrawnPixels() {
    for (int at : Scene.drawn) BackBuffer[at] = Scene.background[at];
}

static void BM_StepBall(benchmark::State& state) {
    SetUpScene(Flight, false, Ball, Ball);
    for (auto _ : state) {
        Particles[Ball] = Flight.particles[Ball];
        StepParticle(Particles[Ball]);
        PutBackDrawnPixels();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepBall)->Name("Step/StepParticle(ball)");

static void BM_AdvanceDroplets(benchmark::State& state, const GameState* from) {
    SetUpScene(*from, from->particles[Ball].stopped, FirstDroplet, LastDroplet);
    for (auto _ : state) {
        std::memcpy(&Particles[FirstDroplet], &from->particles[FirstDroplet], sizeof(Particle) * LastDroplet);
        RandSeed = from->randSeed;
        AdvanceDroplets();
        PutBackDrawnPixels();
        benchmark::ClobberMemory();
    }
}
// Before the first splash the droplets are zero records, stepped in place.
BENCHMARK_CAPTURE(BM_AdvanceDroplets, ZeroRecords, &Flight)->Name("Step/AdvanceDroplets(zero records)");
BENCHMARK_CAPTURE(BM_AdvanceDroplets, Splash, &Splash)->Name("Step/AdvanceDroplets(splash)");

static void BM_DrawStatusLine(benchmark::State& state) {
    RestoreState(Splash);
    for (auto _ : state) {
        DrawStatusLine();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawStatusLine)->Name("Step/DrawStatusLine");

static void BM_ShowBuffer(benchmark::State& state) {
    for (auto _ : state) {
        ShowBuffer();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ShowBuffer)->Name("Step/ShowBuffer");

static void BM_WaitRetrace(benchmark::State& state) {
    for (auto _ : state) WaitRetrace();
}
BENCHMARK(BM_WaitRetrace)->Name("Step/WaitRetrace(headless)");

// ---------------------------------------------------------------- display and recording

static uint32_t DisplayTable[256];

static void BM_ConvertFrame(benchmark::State& state) {
    BuildDisplayTable(Vga.colourTable, DisplayTable);
    for (auto _ : state) {
        ConvertFrame(VideoMemory, Pixels, DisplayTable);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ScreenBytes);
}
BENCHMARK(BM_ConvertFrame)->Name("Display/ConvertFrame");

static void BM_TraceLine(benchmark::State& state) {
    size_t bytes = 0;
    uint32_t k = 0;
    for (auto _ : state) {
        RestoreState(Traced[k]);
        std::string line = TraceLine(FirstTracedFrame + k);
        bytes += line.size();
        benchmark::DoNotOptimize(line.data());
        k = (k + 1) % TracedFrames;
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_TraceLine)->Name("Record/TraceLine(frames 90-153)");

// ---------------------------------------------------------------- Real48

// Every stored value of the splash state, and results of ordinary arithmetic.
static std::vector<Real48> SampleReals() {
    std::vector<Real48> v;
    for (const Particle& p : Splash.particles)
        for (Real48 r : {p.x, p.y, p.vx, p.vy, p.ay}) v.push_back(r);
    for (int i = 0; v.size() < 256; i++) v.push_back(ToReal48(Extended(i) * 0.37L - 40));
    return v;
}

static void BM_ToExtended(benchmark::State& state) {
    const std::vector<Real48> reals = SampleReals();
    for (auto _ : state) {
        Extended sum = 0;
        for (Real48 r : reals) sum += ToExtended(r);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * reals.size()));
}
BENCHMARK(BM_ToExtended)->Name("Real48/ToExtended(x256)");

static void BM_ToReal48(benchmark::State& state) {
    std::vector<Extended> values;
    for (Real48 r : SampleReals()) values.push_back(ToExtended(r) * 1.0001L);
    for (auto _ : state) {
        uint8_t x = 0;
        for (Extended e : values) x ^= ToReal48(e).bytes[1];
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * values.size()));
}
BENCHMARK(BM_ToReal48)->Name("Real48/ToReal48(x256)");

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PlayToTheStates();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
