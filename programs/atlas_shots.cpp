// atlas_shots.cpp - the shots of atlas_shots.h.
//
// A shot is two key presses: the angle is fixed in a swinging frame k, the
// power j frames later. Swinging frame k is the k-th call of AimAndLaunch
// with the angle free, counted from the start of the game; the power is 21 in
// that frame and then runs 22 .. 30, 29 .. 2, 3 .. 30, ..., so the power key
// for power p (2 to 30) comes j = p - 21 frames after the angle's key for p of
// 22 to 30 and j = 39 - p frames after it for p of 2 to 21 (21 on the way
// down: a key cannot reach both checks of one frame through splash-headless).
// The ball is launched in frame k + j and stepped from the next frame on;
// its flight is the number of steps up to and including the one that stops it.
//
// While it flies nothing else touches the ball: each frame clears the back
// buffer and draws the channel before the ball's step, no needle is drawn,
// the droplets move after the ball and the status line last. So a flight
// depends only on the angle, the power and the channel, and each shot is
// flown on its own from the ball that AimAndLaunch fired, through the game's
// own StepParticle, in a frame that holds only the channel.
#include "programs/atlas_shots.h"

#include <algorithm>
#include <cstdio>

#include "game/aim.h"
#include "game/game.h"
#include "game/trace.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/image.h"

const char* const OutcomeNames[OutcomeCount] = {"water", "solid", "right-edge", "off-screen"};
const char* const CsvHeader = "swingFrame,angle,power,flightFrames,x,y,column,row,colour,outcome\n";

static void PressKey() { KeyboardPress(ScanSpace, ' '); }

std::vector<AimState> SwingStates(const AimState& atStart, uint32_t count) {
    std::vector<AimState> states;
    RestoreAim(atStart);
    for (uint32_t k = 0; k < count; k++) {
        states.push_back(SaveAim());
        AimAndLaunch();  // no key: the angle swings on
    }
    return states;
}

// The angle fixed in the swinging frame that beforeFrame leads into, and each
// power fired at the first frame after it that has that power: PowerCount shots.
static void LaunchShots(const AimState& beforeFrame, uint32_t swingFrame, Shot* shots) {
    RestoreAim(beforeFrame);
    PressKey();
    AimAndLaunch();  // the last swing, the angle fixed, the power phase begins
    for (int gap = 1; gap <= PowerCycleFrames; gap++) {
        const AimState before = SaveAim();
        PressKey();
        AimAndLaunch();  // fires
        const int power = Trunc(ToExtended(Power));
        if (power >= LowestPower && power <= HighestPower && shots[power - LowestPower].power == 0) {
            Shot& s = shots[power - LowestPower];
            s.swingFrame = swingFrame;
            s.power = uint8_t(power);
            s.keyGap = uint8_t(gap);
            s.angle = Angle;
            s.powerValue = Power;
            s.launch = Particles[Ball];
        }
        RestoreAim(before);
        AimAndLaunch();  // the same frame without a key: the power swings on
    }
}

// The back buffer as every frame of a flight has it when the ball moves.
std::vector<uint8_t> ChannelFrame;
std::vector<uint8_t> AtlasFirstFrame;
std::vector<AimState> AtlasSwings;

static bool InFrame(int column, int row) {
    return column >= 0 && column < ScreenWidth && row >= 0 && row < ScreenHeight;
}

void FlyShot(Shot& s) {
    Particle ball = s.launch;
    uint32_t frames = 0;
    int16_t column, row;
    do {
        StepParticle(ball);
        frames++;
        column = int16_t(Trunc(ToExtended(ball.x)));
        row = int16_t(Trunc(ToExtended(ball.y)));
        // The next frame is drawn afresh: what the ball drew goes again.
        if (InFrame(column, row)) PutPixel(column, row, ChannelFrame[size_t(row) * ScreenWidth + size_t(column)]);
    } while (!ball.stopped);
    s.end = ball;
    s.flightFrames = frames;
    s.column = column;
    s.row = row;
    s.colour = GetPixel(column, row);
    if (ToExtended(ball.x) >= ToExtended(ScreenWidth))
        s.outcome = OutcomeRightEdge;
    else if (!InFrame(column, row))
        s.outcome = OutcomeOffScreen;
    else
        s.outcome = ball.inWater ? OutcomeWater : OutcomeSolid;
}

// The shots of swinging frames first .. first + count - 1, k ascending, then
// power ascending.
std::vector<Shot> ShotsOf(const std::vector<AimState>& states, uint32_t first, uint32_t count) {
    std::vector<Shot> shots(size_t(count) * PowerCount);
    for (uint32_t k = 0; k < count; k++) LaunchShots(states[first - 1 + k], first + k, &shots[size_t(k) * PowerCount]);
    // A power the power phase never reached leaves a gap; there is none today.
    std::erase_if(shots, [](const Shot& s) { return s.power == 0; });
    return shots;
}

void AtlasPrepare(uint32_t swingFrames) {
    const AimState atStart = SaveAim();
    RunFrame();  // the first frame, for the picture: channel, needle, status line
    AtlasFirstFrame.assign(VideoMemory, VideoMemory + ScreenBytes);
    ClearBuffer();
    DrawImage(0, 165, 1);
    ChannelFrame.assign(BackBuffer, BackBuffer + ScreenBytes);
    AtlasSwings = SwingStates(atStart, swingFrames + 1);
}

std::vector<int16_t> FlightPath(const Shot& s) {
    std::vector<int16_t> path;
    Particle ball = s.launch;
    do {
        StepParticle(ball);
        const int16_t column = int16_t(Trunc(ToExtended(ball.x)));
        const int16_t row = int16_t(Trunc(ToExtended(ball.y)));
        path.push_back(column);
        path.push_back(row);
        if (InFrame(column, row)) PutPixel(column, row, ChannelFrame[size_t(row) * ScreenWidth + size_t(column)]);
    } while (!ball.stopped);
    return path;
}

std::string CsvRow(const Shot& s) {
    char line[160];
    const int n = std::snprintf(line, sizeof line, "%u,%s,%s,%u,%s,%s,%d,%d,%u,%s\n", unsigned(s.swingFrame),
                                ShortestReal(s.angle).c_str(), ShortestReal(s.powerValue).c_str(),
                                unsigned(s.flightFrames), ShortestReal(s.end.x).c_str(), ShortestReal(s.end.y).c_str(),
                                s.column, s.row, unsigned(s.colour), OutcomeNames[s.outcome]);
    return std::string(line, size_t(std::clamp(n, 0, int(sizeof line) - 1)));
}
