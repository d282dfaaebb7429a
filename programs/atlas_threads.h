// atlas_threads.h - the atlas's shots flown on many threads (native builds).
#pragma once

#include <vector>

#include "programs/atlas_shots.h"

// Flies every shot on jobs threads, each in a frame of its own; the results
// do not depend on jobs. A thread the host will not start is said once on
// standard error and its work done by the others or by this thread.
void FlyShots(std::vector<Shot>& shots, unsigned jobs);
