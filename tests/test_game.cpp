// The whole game: start-up, frame loop and its ends, driven frame by frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "game/aim.h"
#include "game/droplets.h"
#include "game/game.h"
#include "game/particle.h"
#include "game/state.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "screen/display.h"
#include "tests/support/fixtures.h"
#include "tests/support/longdouble.h"
#include "tests/support/run.h"

namespace {

TEST(Game, CtrlBreakEndsTheGameWithCode255WhenTheAimingReadsIt) {
    TempDir dir;
    WriteTestData(dir.path);
    RunResult r = RunHeadless({"--data", dir.path, "--frames", "50", "--keys", "3:ctrl-break", "--trace", "-"});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err, "^C\n");
    EXPECT_EQ(SplitLines(r.out).size(), 2u);  // frame 3 never completes
}

TEST(Game, CtrlBreakDuringAFlightTakesEffectInTheFirstAimingFrame) {
    TempDir dir;
    WriteTestData(dir.path);
    // Fire flat at power 21: the ball flies until it drops into the channel.
    RunResult r =
        RunHeadless({"--data", dir.path, "--frames", "400", "--keys", "1:space,2:space,10:ctrl-break", "--trace", "-"});
    EXPECT_EQ(r.exitCode, 255);
    std::vector<std::string> lines = SplitLines(r.out);
    // The flight went on past frame 10; the last frame shown is the one in
    // which the ball stopped, and the next frame's aiming read the stroke.
    ASSERT_GT(lines.size(), 12u);
    EXPECT_NE(lines.back().find("\"p\":[["), std::string::npos);
    EXPECT_NE(lines.back().find(",4,1,0],"), std::string::npos) << lines.back();
    EXPECT_NE(lines[lines.size() - 2].find(",4,0,0],"), std::string::npos) << lines[lines.size() - 2];
}

TEST(Game, CtrlBreakAfterAFullBufferOfKeysStillEndsTheGame) {
    TempDir dir;
    WriteTestData(dir.path);
    // Fifteen keys typed during the flight fill the buffer; the break still counts.
    std::string keys = "1:space,2:space";
    for (int f = 4; f < 19; f++) keys.append(",").append(std::to_string(f)).append(":a");
    keys += ",20:ctrl-break";
    RunResult r = RunHeadless({"--data", dir.path, "--frames", "400", "--keys", keys});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err, "^C\n");
}

TEST(Game, SameSeedAndKeysGiveTheSameRun) {
    TempDir dir;
    WriteTestData(dir.path);
    std::vector<std::string> args = {"--data",  dir.path, "--frames", "600",
                                     "--seed",  "77",     "--keys",   "5:space,12:space,300:a,310:b",
                                     "--trace", "-"};
    RunResult a = RunHeadless(args), b = RunHeadless(args);
    ASSERT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.out, b.out);
    args[5] = "78";
    RunResult c = RunHeadless(args);
    EXPECT_NE(a.out, c.out);  // the droplets' draws differ
}

// Runs the real start-up in the folder of the default data.
struct InProcess : testing::Test {
    char cwd[4096];
    void SetUp() override {
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(SourcePath("data").c_str()), 0);
        KeyboardReset();
        RandomSeedFixed = true;
        RandomSeedValue = 2024;
        StartGame();
    }
    void TearDown() override {
        DoneScreen();
        ReleaseAllPictures();
        ResetGameState();
        ASSERT_EQ(chdir(cwd), 0);
    }
};

TEST_F(InProcess, StartUpLeavesBothPicturesInTheirSlotsWithCountZero) {
    EXPECT_EQ(ImageTable.count, 0);
    EXPECT_EQ(ImageTable.slots[ChannelSlot].width, 320);
    EXPECT_EQ(ImageTable.slots[ChannelSlot].height, 35);
    EXPECT_NE(ImageTable.slots[PointerSlot].pixels, nullptr);
    EXPECT_EQ(Vga.mode, ModeGraphics);
    EXPECT_EQ(std::memcmp(Vga.colourTable, Palette, 768), 0);
    EXPECT_TRUE(Particles[Ball].stopped);
}

TEST_F(InProcess, FirstFrameShowsChannelNeedleAndStatusButNoBall) {
    RunFrame();
    const ImageSlot& channel = ImageTable.slots[ChannelSlot];
    for (int y = ChannelY; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            uint8_t p = channel.pixels[(y - ChannelY) * 320 + x];
            if (p) {
                ASSERT_EQ(VideoMemory[y * 320 + x], p) << x << "," << y;
            }
        }
    for (int x = 5; x <= 25; x++) EXPECT_EQ(VideoMemory[164 * 320 + x], 4) << x;  // the needle
    int text = 0;
    for (int y = 1; y <= 16; y++)
        for (int x = 1; x < 100; x++) text += VideoMemory[y * 320 + x] == 23;
    EXPECT_GT(text, 20);
}

// A spot of the channel whose colour passes the test and whose pixel above
// is empty, as a screen position.
std::pair<int, int> SpotOnTheChannel(bool (*wanted)(uint8_t)) {
    const ImageSlot& channel = ImageTable.slots[ChannelSlot];
    for (int y = 1; y < channel.height; y++)
        for (int x = 0; x < channel.width; x++)
            if (wanted(channel.pixels[y * channel.width + x]) && channel.pixels[(y - 1) * channel.width + x] == 0)
                return {ChannelX + x, ChannelY + y};
    ADD_FAILURE() << "no such spot on the channel";
    return {0, 0};
}

uint32_t AfterDraws(uint32_t seed, int draws) {
    for (int i = 0; i < draws; i++) seed = seed * 134775813u + 1u;
    return seed;
}

// The splash: spawned in the very frame in which the ball's step finds water
// (40 draws, and the droplets make their first step in that frame too), once,
// and never for a stop on anything else.
TEST_F(InProcess, TheBallSplashesInTheFrameItLandsInWaterOnceAndOnlyThere) {
    const struct {
        const char* what;
        bool (*colour)(uint8_t);
        bool splashes;
    } cases[] = {
        {"water", [](uint8_t c) { return c == ColourWater; }, true},
        {"a solid colour", [](uint8_t c) { return c != ColourEmpty && c != ColourWater && c != ColourDroplet; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGameState();
        RandSeed = 2024;
        const auto [x, y] = SpotOnTheChannel(c.colour);
        // One step of a quarter time unit takes the ball one row down, onto the spot.
        Particle& ball = Particles[Ball];
        ball.x = ToReal48(Lit(x + 0.5L));
        ball.y = ToReal48(Lit(y - 0.5L));
        ball.vy = ToReal48(ToExtended(4));
        ball.colour = BallColour;
        RunFrame();
        EXPECT_TRUE(ball.stopped);
        EXPECT_FALSE(ball.inWater) << "the splash clears it; without one it was never set";
        EXPECT_EQ(Trunc(ToExtended(ball.y)), y);
        EXPECT_EQ(RandSeed, AfterDraws(2024, c.splashes ? 40 : 0));
        for (int i = FirstDroplet; i <= LastDroplet; i++) {
            const Particle& d = Particles[i];
            if (!c.splashes) {
                EXPECT_EQ(d.colour, 0) << "droplet " << i << " was spawned";
                continue;
            }
            EXPECT_EQ(d.colour, ColourDroplet) << "droplet " << i;
            EXPECT_LT(ToExtended(d.y), ToExtended(ball.y)) << "droplet " << i << " has not made its first step";
        }
        // The next frame aims; the droplets fly on from where they are.
        const GameState landed = SaveGameState();
        RunFrame();
        EXPECT_EQ(RandSeed, landed.randSeed) << "spawned again";
        for (int i = FirstDroplet; i <= LastDroplet && c.splashes; i++)
            EXPECT_LT(ToExtended(Particles[i].y), ToExtended(landed.particles[i].y)) << "droplet " << i;
    }
}

// A long run with a shot every few hundred frames: every flight ends and the
// aiming resumes, nothing hangs.
TEST_F(InProcess, HundredThousandFramesOfShotsAlwaysLandAndAimAgain) {
    int shots = 0, flight = 0, longest = 0;
    uint32_t keySeed = 99;
    int nextKey = 40;
    for (int frame = 1; frame <= 100000; frame++) {
        if (frame == nextKey) {
            KeyboardPress(ScanSpace, ' ');
            KeyboardRelease(ScanSpace);
            keySeed = keySeed * 1103515245u + 12345u;
            nextKey = frame + 5 + int((keySeed >> 16) % 200);
        }
        bool wasFlying = !Particles[Ball].stopped;
        RunFrame();
        ASSERT_NE(ReadScanCode(), ScanEscape);
        if (!Particles[Ball].stopped) {
            if (!wasFlying) shots++;
            flight++;
            longest = std::max(longest, flight);
            ASSERT_LT(flight, 2000) << "frame " << frame;
        } else {
            flight = 0;
        }
    }
    EXPECT_GT(shots, 200);
    RecordProperty("shots", shots);
    RecordProperty("longest_flight", longest);
}

}  // namespace
