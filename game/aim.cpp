// aim.cpp - aiming and launching the ball.
#include "game/aim.h"

#include "game/particle.h"
#include "platform/platform.h"
#include "screen/draw.h"

Real48 Angle;
Real48 Power;
uint8_t SwingCounter;
int8_t PowerStep;
bool AngleLocked;
bool PowerLocked;

constexpr Extended SwingAmplitude = ToExtended(5);  // degrees per frame at most
constexpr int SwingAdvance = 5;                     // 256ths of a period per frame
constexpr Extended PowerAtStart = ToExtended(20);
// The power turns downwards once it reaches PowerTop, and upwards once it
// falls below PowerTurnsUpBelow: it runs from 30 down to 2, then up again.
constexpr Extended PowerTop = ToExtended(30);
constexpr Extended PowerTurnsUpBelow = ToExtended(3);
constexpr Extended LaunchSpeedDivisor = ToExtended(5);

// The sine of the swing's phase. The phase has 256 values, so each sine is
// worked out once, the first time it is needed, and kept.
struct SwingSines {
    Extended sine[256];
    bool known[256];
};
static SwingSines Swing;

static Extended SwingSine(uint8_t phase) {
    if (!Swing.known[phase]) {
        Swing.sine[phase] = SinX(ToExtended(phase) * Pi / ToExtended(128));
        Swing.known[phase] = true;
    }
    return Swing.sine[phase];
}

// The needle's cosine and sine for an angle. After the first swing the
// angle runs through the same values every 256 frames, and it stays put
// while the power runs, so they are kept by the angle's bytes.
struct NeedleTerm {
    uint64_t key;  // the angle's six bytes, and bit 48 once the entry is filled
    Extended cosine, sine;
};
static NeedleTerm NeedleTerms[512];

static const NeedleTerm& NeedleTermOf(Real48 angle) {
    uint64_t key = uint64_t(1) << 48;
    for (int i = 0; i < 6; i++) key |= uint64_t(angle.bytes[i]) << (8 * i);
    NeedleTerm& t = NeedleTerms[(key * 0x9E3779B97F4A7C15u) >> 55];
    if (t.key != key) {
        const Extended r = ToExtended(angle) * Pi / ToExtended(180);
        t = {key, CosX(r), SinX(r)};
    }
    return t;
}

// Takes every waiting stroke, the second byte of an extended key included,
// so that keys typed together count as one press.
static void DrainKeyboard() {
    while (KeyWaiting()) ReadKey();
}

void AimAndLaunch() {
    if (!AngleLocked) {
        Angle = ToReal48(ToExtended(Angle) + SwingAmplitude * SwingSine(SwingCounter));
        SwingCounter = uint8_t(SwingCounter + SwingAdvance);
        AngleLocked = KeyWaiting();
        DrainKeyboard();
        Power = ToReal48(PowerAtStart);
        PowerStep = 1;
    }
    if (AngleLocked && !PowerLocked) {
        Power = ToReal48(ToExtended(Power) + ToExtended(PowerStep));
        if (ToExtended(Power) >= PowerTop) PowerStep = -1;
        if (ToExtended(Power) < PowerTurnsUpBelow) PowerStep = 1;
        PowerLocked = KeyWaiting();
        DrainKeyboard();
    }
    if (AngleLocked && PowerLocked) {
        InitParticle(ToReal48(ToExtended(LaunchX)), ToReal48(ToExtended(LaunchY)), Angle,
                     ToReal48(ToExtended(Power) / LaunchSpeedDivisor), ToReal48(BallGravity), BallColour,
                     Particles[Ball]);
        AngleLocked = false;
        PowerLocked = false;
    }
    // The needle: Power pixels long from the launch point, its far end cut
    // toward zero straight from the extended values.
    const NeedleTerm& t = NeedleTermOf(Angle);
    const int32_t endColumn = Trunc(ToExtended(Power) * t.cosine + ToExtended(LaunchX));
    const int32_t endRow = Trunc(-ToExtended(Power) * t.sine + ToExtended(LaunchY));
    DrawLine(LaunchX, LaunchY, int16_t(endColumn), int16_t(endRow), BallColour);
}
