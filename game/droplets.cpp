// droplets.cpp - spawning and bouncing the splash droplets.
#include "game/droplets.h"

#include "game/particle.h"
#include "platform/platform.h"

// 1.0981 to 64 bits, stored as its Real48: the droplets' gravity.
static Real48 DropletGravity() { return ToReal48(ExtendedConstant(0x8C8E8A71DE69AD43, 0)); }

// A droplet stopped in the water bounces while it falls faster than this...
constexpr Extended BounceSpeed = ExtendedConstant(0xCCCCCCCCCCCCCCCD, -4);  // 0.1
// ...and leaves at its falling speed divided by this.
constexpr Extended BounceDivisor = ExtendedConstant(0xF333333333333333, 0);  // 1.9

void SpawnSplash() {
    Particle& ball = Particles[Ball];
    for (int i = FirstDroplet; i <= LastDroplet; i++) {
        // Two draws a droplet, the angle's first.
        Extended angle = ToExtended(85) + ToExtended(Random(101)) / ToExtended(10);
        Extended speed = ToExtended(Random(30)) / ToExtended(50) + ToExtended(ball.vy);
        InitParticle(ball.x, ball.y, ToReal48(angle), ToReal48(speed), DropletGravity(), ColourDroplet, Particles[i]);
        ball.inWater = false;
    }
}

void AdvanceDroplets() {
    for (int i = FirstDroplet; i <= LastDroplet; i++) {
        Particle& drop = Particles[i];
        if (!drop.stopped) {
            StepParticle(drop);
        } else if (drop.inWater && ToExtended(drop.vy) > BounceSpeed) {
            // Relaunched steeply at a fraction of its fall; not drawn this frame.
            int angle = 90 - Random(30) + 15;
            Extended speed = ToExtended(drop.vy) / BounceDivisor;
            InitParticle(drop.x, drop.y, ToReal48(ToExtended(angle)), ToReal48(speed), DropletGravity(), ColourDroplet,
                         drop);
        }
    }
}
