// droplets.cpp - spawning and bouncing the splash droplets.
#include "game/droplets.h"

#include "game/particle.h"
#include "platform/platform.h"

// The nearest Real48 to 1.0981, the droplets' gravity.
static Real48 DropletGravity() { return ToReal48(1.0981L); }

void SpawnSplash() {
    Particle& ball = Particles[Ball];
    for (int i = FirstDroplet; i <= LastDroplet; i++) {
        // Two draws a droplet, the angle's first.
        Extended angle = 85 + Extended(Random(101)) / 10;
        Extended speed = Extended(Random(30)) / 50 + ToExtended(ball.vy);
        InitParticle(ball.x, ball.y, ToReal48(angle), ToReal48(speed), DropletGravity(), ColourDroplet, Particles[i]);
        ball.inWater = false;
    }
}

void AdvanceDroplets() {
    for (int i = FirstDroplet; i <= LastDroplet; i++) {
        Particle& drop = Particles[i];
        if (!drop.stopped) {
            StepParticle(drop);
        } else if (drop.inWater && ToExtended(drop.vy) > PointOne) {
            // Relaunched steeply at a fraction of its fall; not drawn this frame.
            int angle = 90 - Random(30) + 15;
            Extended speed = ToExtended(drop.vy) / OnePointNine;
            InitParticle(drop.x, drop.y, ToReal48(Extended(angle)), ToReal48(speed), DropletGravity(), ColourDroplet,
                         drop);
        }
    }
}
