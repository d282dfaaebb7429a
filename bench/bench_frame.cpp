// bench_frame.cpp - what one frame of the game costs, whole and step by step,
// beside the least that any frame must cost: clearing and copying 64,000 bytes,
// and what the arithmetic costs (one sine, one multiply-add).
//
//   splash-bench --benchmark_repetitions=5 --benchmark_out=b.json
//   python3 bench/ratios.py b.json      # each figure as a multiple of the floor
//
// The game is started once on the data in data/ (or $SPLASH_BENCH_DATA) and
// played by a key script: 260 frames of aiming, then a shot that lands in the
// water in frame 365. The state at the start of every frame is kept, and each
// benchmark restores a state before every iteration, going through a stretch
// of them in turn: aiming, a whole swing of the needle (frames 1 to 256); a
// flight (frames 272 to 364); a splash with all twenty droplets in the air
// (frames 366 to 376). The steps on their own use one state of each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arith/real48.h"
#include "game/aim.h"
#include "game/droplets.h"
#include "game/game.h"
#include "game/particle.h"
#include "game/state.h"
#include "game/status.h"
#include "game/trace.h"
#include "host/convert.h"
#include "host/headless.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "programs/record.h"
#include "screen/display.h"
#include "screen/image.h"

// ---------------------------------------------------------------- game states

// Frames as the key script plays them; Played[f] is the state at the start of frame f.
constexpr uint32_t AngleKeyFrame = 261, PowerKeyFrame = 271;
constexpr uint32_t LastPlayedFrame = 420;

struct Stretch {
    uint32_t first, last;  // frames
};
constexpr Stretch Aiming = {1, 256}, Flight = {272, 364}, Splash = {366, 376};
// The end of the flight, the splash and the droplets' first bounces, for the trace.
constexpr Stretch Traced = {346, 409};

static GameState* Played;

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

static const GameState& At(uint32_t frame) { return Played[frame]; }

static void PlayToTheStates() {
    const char* data = std::getenv("SPLASH_BENCH_DATA");
    if (chdir(data ? data : SPLASH_DATA_DIR) != 0) SetUpFailed("cannot enter the data folder");
    RandomSeedFixed = true;
    RandomSeedValue = 1;
    Headless.keys = {{AngleKeyFrame, ScanSpace, ' ', HeadlessKeyAction::Press},
                     {AngleKeyFrame + 1, ScanSpace, 0, HeadlessKeyAction::Release},
                     {PowerKeyFrame, ScanSpace, ' ', HeadlessKeyAction::Press},
                     {PowerKeyFrame + 1, ScanSpace, 0, HeadlessKeyAction::Release}};
    Played = new GameState[LastPlayedFrame + 1];
    StartGame();
    for (uint32_t frame = 1; frame <= LastPlayedFrame; frame++) {
        Played[frame] = SaveGameState();
        RunFrame();
        ReadScanCode();
    }

    for (uint32_t f = Aiming.first; f <= Aiming.last; f++)
        if (!At(f).particles[Ball].stopped) SetUpFailed("the ball should be waiting in frames 1 to 256");
    for (uint32_t f = Flight.first; f <= Flight.last; f++)
        if (At(f).particles[Ball].stopped) SetUpFailed("the ball should be flying in frames 272 to 364");
    for (uint32_t f = Splash.first; f <= Splash.last; f++) {
        RestoreGameState(At(f));
        if (DropletsInFlight() != LastDroplet)
            SetUpFailed("all twenty droplets should be flying in frames 366 to 376 (is data/ the default data?)");
    }
    RestoreGameState(At(Splash.first));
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

static void BM_Frame(benchmark::State& state, Stretch frames) {
    uint32_t f = frames.first;
    for (auto _ : state) {
        RestoreGameState(At(f));
        RunFrame();
        benchmark::ClobberMemory();
        f = f == frames.last ? frames.first : f + 1;
    }
}
BENCHMARK_CAPTURE(BM_Frame, Aiming, Aiming)->Name("Frame/Aiming");
BENCHMARK_CAPTURE(BM_Frame, Flight, Flight)->Name("Frame/Flight");
BENCHMARK_CAPTURE(BM_Frame, Splash, Splash)->Name("Frame/Splash");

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
        DrawImage(ChannelX, ChannelY, ChannelSlot);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawImage)->Name("Step/DrawImage");

// The frame's background as the loop makes it: the cleared buffer with the channel.
static void BM_ClearBufferWithImage(benchmark::State& state) {
    for (auto _ : state) {
        ClearBufferWithImage(ChannelX, ChannelY, ChannelSlot);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearBufferWithImage)->Name("Step/ClearBufferWithImage");

// Through the whole swing: the cost of sine and cosine depends on the angle.
static void BM_AimAndLaunch(benchmark::State& state) {
    ClearBuffer();
    DrawImage(ChannelX, ChannelY, ChannelSlot);
    uint32_t f = Aiming.first;
    for (auto _ : state) {
        RestoreGameState(At(f));
        AimAndLaunch();
        benchmark::ClobberMemory();
        f = f == Aiming.last ? Aiming.first : f + 1;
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
// iteration so that every one meets the same frame. One state each: a
// step costs the same wherever the particle is.
struct StepScene {
    uint8_t background[ScreenBytes];
    std::vector<int> drawn;
};
static StepScene Scene;

static void SetUpScene(const GameState& from, bool aim, int first, int last) {
    RestoreGameState(from);
    ClearBuffer();
    DrawImage(ChannelX, ChannelY, ChannelSlot);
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
    RestoreGameState(from);
}

static void PutBackDrawnPixels() {
    for (int at : Scene.drawn) BackBuffer[at] = Scene.background[at];
}

static void BM_StepBall(benchmark::State& state) {
    const GameState& from = At(316);
    SetUpScene(from, false, Ball, Ball);
    for (auto _ : state) {
        Particles[Ball] = from.particles[Ball];
        StepParticle(Particles[Ball]);
        PutBackDrawnPixels();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepBall)->Name("Step/StepParticle(ball)");

static void BM_AdvanceDroplets(benchmark::State& state, uint32_t frame) {
    const GameState* from = &At(frame);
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
BENCHMARK_CAPTURE(BM_AdvanceDroplets, ZeroRecords, 316u)->Name("Step/AdvanceDroplets(zero records)");
BENCHMARK_CAPTURE(BM_AdvanceDroplets, Splash, Splash.first)->Name("Step/AdvanceDroplets(splash)");

static void BM_DrawStatusLine(benchmark::State& state) {
    RestoreGameState(At(Splash.first));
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

// The window's pixels, 0xAARRGGBB, a row at a time as the window converts them.
static void BM_ConvertFrame(benchmark::State& state) {
    ColourTablePixels(DisplayTable, 16, 8, 0);
    for (auto _ : state) {
        for (int y = 0; y < ScreenHeight; y++)
            ConvertRow(VideoMemory + y * ScreenWidth, Pixels + y * ScreenWidth, ScreenWidth, DisplayTable);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ScreenBytes);
}
BENCHMARK(BM_ConvertFrame)->Name("Display/ConvertFrame");

// The default 960-pixel-wide window: every row scaled across by 3, as the
// window surface path does it before the rows are stretched down.
static void BM_ScaleFrame960(benchmark::State& state) {
    constexpr int Wide = 960;
    static uint16_t first[Wide], second[Wide], weight[Wide];
    static uint32_t rows[ScreenHeight * Wide];
    for (int o = 0; o < Wide; o++) first[o] = second[o] = uint16_t(o / 3), weight[o] = 0;
    ColourTablePixels(DisplayTable, 16, 8, 0);
    for (auto _ : state) {
        for (int y = 0; y < ScreenHeight; y++)
            ScaleRow(VideoMemory + y * ScreenWidth, rows + y * Wide, 0, Wide, first, second, weight, DisplayTable);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ScreenBytes);
}
BENCHMARK(BM_ScaleFrame960)->Name("Display/ScaleFrame960");

static void BM_TraceLine(benchmark::State& state) {
    size_t bytes = 0;
    uint32_t f = Traced.first;
    for (auto _ : state) {
        RestoreGameState(At(f));
        std::string line = TraceLine(f);
        bytes += line.size();
        benchmark::DoNotOptimize(line.data());
        f = f == Traced.last ? Traced.first : f + 1;
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_TraceLine)->Name("Record/TraceLine");

// ---------------------------------------------------------------- Real48

// Every stored value of the splash state, and results of ordinary arithmetic.
static std::vector<Real48> SampleReals() {
    std::vector<Real48> v;
    for (const Particle& p : At(Splash.first).particles)
        for (Real48 r : {p.x, p.y, p.vx, p.vy, p.ay}) v.push_back(r);
    for (int i = 0; v.size() < 256; i++) v.push_back(ToReal48(ToExtended(i) * FromDouble(0.37) - ToExtended(40)));
    return v;
}

static void BM_ToExtended(benchmark::State& state) {
    const std::vector<Real48> reals = SampleReals();
    for (auto _ : state) {
        Extended sum = ToExtended(0);
        for (Real48 r : reals) sum += ToExtended(r);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * reals.size()));
}
BENCHMARK(BM_ToExtended)->Name("Real48/ToExtended(x256)");

static void BM_ToReal48(benchmark::State& state) {
    std::vector<Extended> values;
    for (Real48 r : SampleReals()) values.push_back(ToExtended(r) * FromDouble(1.0001));
    for (auto _ : state) {
        uint8_t x = 0;
        for (Extended e : values) x ^= ToReal48(e).bytes[1];
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * values.size()));
}
BENCHMARK(BM_ToReal48)->Name("Real48/ToReal48(x256)");

// ---------------------------------------------------------------- sine and cosine

// The radians of the needle in every frame of a whole swing: the game's own
// arguments, all on the fast path.
static std::vector<Extended> SwingRadians() {
    std::vector<Extended> v;
    Real48 angle = ToReal48(ToExtended(0));
    for (int k = 0; k < 256; k++) {
        angle = ToReal48(ToExtended(angle) + ToExtended(5) * SinX(ToExtended((5 * k) & 255) * Pi / ToExtended(128)));
        v.push_back(ToExtended(angle) * Pi / ToExtended(180));
    }
    return v;
}

// Arguments spread over |x| < 2^10, and the Extended values next to k pi/2,
// where the reduced argument is tiny and the wide evaluation takes over.
static std::vector<Extended> WideRadians(bool nearHalfPi) {
    std::vector<Extended> v;
    uint64_t s = 88172645463325252ull;
    for (int i = 0; i < 256; i++) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        if (nearHalfPi) {
            const Extended nearest = ToExtended(1 + i) * (Pi / ToExtended(2));  // within an ulp or two
            v.push_back(nearest);
        } else {
            v.push_back(FromBits(ExtendedBits{s | (uint64_t(1) << 63), uint16_t(16383 - 20 + int(s % 30))}));
        }
    }
    return v;
}

static void SineOver(benchmark::State& state, const std::vector<Extended>& args, bool cosine) {
    for (auto _ : state) {
        for (Extended x : args) {
            Extended y = cosine ? CosX(x) : SinX(x);
            benchmark::DoNotOptimize(y);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * args.size()));
}
static void BM_SinSwing(benchmark::State& state) { SineOver(state, SwingRadians(), false); }
BENCHMARK(BM_SinSwing)->Name("Arith/SinX/NeedleAngles(x256)");
static void BM_CosSwing(benchmark::State& state) { SineOver(state, SwingRadians(), true); }
BENCHMARK(BM_CosSwing)->Name("Arith/CosX/NeedleAngles(x256)");
static void BM_SinWide(benchmark::State& state) { SineOver(state, WideRadians(false), false); }
BENCHMARK(BM_SinWide)->Name("Arith/SinX/Below2^10(x256)");
static void BM_SinNearHalfPi(benchmark::State& state) { SineOver(state, WideRadians(true), false); }
BENCHMARK(BM_SinNearHalfPi)->Name("Arith/SinX/NextToHalfPiMultiples(x256)");

// The operations of a particle step, in whichever Extended the build has.
static void BM_Operations(benchmark::State& state) {
    const std::vector<Real48> reals = SampleReals();
    const Extended quarter = ToExtended(1) / ToExtended(4);
    for (auto _ : state) {
        Extended sum = ToExtended(0);
        for (Real48 r : reals) sum = sum + ToExtended(r) * quarter;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * reals.size()));
}
BENCHMARK(BM_Operations)->Name("Arith/MulAdd(x256)");

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PlayToTheStates();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
