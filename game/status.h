// status.h - the angle and the power in the top-left corner.
#pragma once

#include <cstdint>
#include <string>

constexpr uint8_t StatusColour = 23;

// "α = 45" at (1, 1) and "Kraft = 20.0" at (1, 9), drawn last in the frame.
void DrawStatusLine();
// The two values as the status line writes them: "45" and "20.0".
std::string AngleText();
std::string PowerText();
// Decimal digits of n, a minus sign before a negative one, nothing else.
std::string NumberToText(int32_t n);
