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
constexpr Extended PowerTop = ToExtended(30);
constexpr Extended PowerBottom = ToExtended(3);
constexpr Extended LaunchSpeedDivisor = ToExtended(5);
// 0.0981 to 64 bits, stored as its Real48.
constexpr Extended BallGravity = ExtendedConstant(0xC8E8A71DE69AD42C, -4);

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
        if (ToExtended(Power) < PowerBottom) PowerStep = 1;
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
    const Extended r = ToExtended(Angle) * Pi / ToExtended(180);
    const int32_t endColumn = Trunc(ToExtended(Power) * CosX(r) + ToExtended(LaunchX));
    const int32_t endRow = Trunc(-ToExtended(Power) * SinX(r) + ToExtended(LaunchY));
    DrawLine(LaunchX, LaunchY, int16_t(endColumn), int16_t(endRow), BallColour);
}
