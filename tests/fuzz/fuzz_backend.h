// fuzz_backend.h - the backend of the fuzz targets: a program stop becomes an
// exception, so that one input ends and the next can begin in the same process.
//
//   try { LoadImage(path); } catch (const ProgramStop& stop) { ...stop.status... }
#pragma once

#include <cstdint>

// Thrown by ExitProgram in place of ending the process.
struct ProgramStop {
    uint8_t status;
};
