// droplets.h - the splash: twenty droplets thrown up where the ball lands in
// the water, bouncing lower each time they fall back in.
#pragma once

#include <cstdint>

constexpr int FirstDroplet = 1;
constexpr int LastDroplet = 20;

// Launches droplets 1..20 from the ball's position and clears its inWater.
// Called in the frame in which the ball's step found water.
void SpawnSplash();
// Steps each droplet in flight, relaunches those that fell into the water
// fast enough, leaves the rest. Called every frame.
void AdvanceDroplets();
