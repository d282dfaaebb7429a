// headless_hooks.h - a test's view of the program's stops.
//
//   TestProgramEnd = [](uint8_t status) { throw Stopped{status}; };
//   try { LoadImage("kurz.scx"); } catch (const Stopped& s) { ...ImageTable... }
//   TestProgramEnd = nullptr;
#pragma once

#include <cstdint>

// Called, when set, as the program ends with status, before the process does.
// One that throws turns a stop into an exception that the test catches, so the
// state the stop left behind can be looked at in the same process.
extern void (*TestProgramEnd)(uint8_t status);
