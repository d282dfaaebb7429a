// trace.h - a trace line of splash-headless read back, for the tests. Every
// real is exact: the trace writes the shortest decimal that reads back to the
// same double, and a Real48 is a double.
//
//   TraceFrame t = ParseTraceLine(lines[34]);
//   EXPECT_EQ(t.particles[0][Stopped], 0);   // the ball is the first particle
#pragma once

#include <array>
#include <string>
#include <vector>

// A particle's fields, in the trace's order.
enum TraceParticleField { X, Y, Vx, Vy, Ay, Colour, Stopped, InWater };

struct TraceFrame {
    int frame;
    double angle, power;
    int swing;
    double powerStep;
    int angleLocked, powerLocked;
    std::vector<std::array<double, 8>> particles;  // the ball, then the droplets
};

// A line that lacks a field, or is cut short, is a test failure (the fields
// read so far are kept, the others are 0).
TraceFrame ParseTraceLine(const std::string& line);

// Every bit of v, as C's %a writes it ("-0x0p+0" apart from "0x0p+0").
std::string HexDouble(double v);
