// study_game.cpp - study mode's view of the game (study_game.h). Every look
// branches the game's state and puts it back: the particles, the aiming
// values, the random generator's seed, the back buffer and the keyboard's
// last scan code, so the game's frames are the same with study mode on or off.
#include "programs/study_game.h"

#include <cstring>

#include "game/aim.h"
#include "game/particle.h"
#include "game/state.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "programs/atlas_shots.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/image.h"

// The swinging frame (1 .. 256 of the first swing) whose swing left the
// counter at counter: each swing adds 5, and 205 x 5 = 1 mod 256.
static uint16_t SwingFrameAt(uint8_t counter) {
    const uint16_t k = uint16_t(uint8_t(counter * 205));
    return k == 0 ? StudySwingFrames : k;
}

// The frame every flight sees, in a buffer of its own; back to the game's after.
struct StudyFrame {
    std::vector<uint8_t> pixels;
    uint8_t* gameBuffer;
};
static StudyFrame Flights;

void EnterFlightFrame() {
    Flights.gameBuffer = BackBuffer;
    if (ChannelFrame.size() != ScreenBytes) {
        Flights.pixels.assign(ScreenBytes, 0);
        BackBuffer = Flights.pixels.data();
        ClearBuffer();
        DrawImage(0, 165, 1);
        ChannelFrame = Flights.pixels;
    }
    Flights.pixels = ChannelFrame;
    BackBuffer = Flights.pixels.data();
}

void LeaveFlightFrame() { BackBuffer = Flights.gameBuffer; }

// The last path worked out, for the angle and power it belongs to.
struct StudyPathCache {
    Real48 angle, power;
    bool known;
    std::vector<int16_t> path;
};
static StudyPathCache LastPath;

static bool SameReal(const Real48& a, const Real48& b) { return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0; }

// The game's own launch of Angle and Power: both fixed, AimAndLaunch fires
// and takes no key.
static const std::vector<int16_t>& PathOf(Real48 angle, Real48 power) {
    if (LastPath.known && SameReal(LastPath.angle, angle) && SameReal(LastPath.power, power)) return LastPath.path;
    const GameState saved = SaveGameState();
    EnterFlightFrame();
    AimState a = saved.aim;
    a.angle = angle;
    a.power = power;
    a.angleLocked = a.powerLocked = true;
    RestoreAim(a);
    AimAndLaunch();
    Shot s{};
    s.launch = Particles[Ball];
    std::memcpy(BackBuffer, ChannelFrame.data(), ScreenBytes);  // no needle in a flight's frames
    LastPath.path = FlightPath(s);
    LeaveFlightFrame();
    RestoreGameState(saved);
    LastPath = {angle, power, true, LastPath.path};
    return LastPath.path;
}

void StudyReadGame(StudyState& state) {
    if (!Particles[Ball].stopped) {
        // The shot in the air is the last one whose path was worked out.
        state.aim.phase = StudyFlying;
        return;
    }
    state.aim.swingFrame = SwingFrameAt(SwingCounter);
    state.aim.power = uint8_t(Trunc(ToExtended(Power)));
    if (!AngleLocked) {
        state.aim.phase = StudySwinging;
        state.path.clear();
        return;
    }
    state.aim.phase = StudyPowering;
    state.path = PathOf(Angle, Power);
}
