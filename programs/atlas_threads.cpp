// atlas_threads.cpp - the shots flown on many threads (atlas_threads.h).
#include "programs/atlas_threads.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "files/cmdline.h"
#include "files/hostfile.h"
#include "platform/platform.h"
#include "screen/display.h"

// Each thread flies through a frame of its own (BackBuffer is per thread);
// the shots are taken in small runs from a shared counter, and each result
// goes to its own record, so the results do not depend on the jobs.
void FlyShots(std::vector<Shot>& shots, unsigned jobs) {
    constexpr size_t Run = 16;
    std::atomic<size_t> next{0};
    // A thread that cannot have its frame (a host short of memory gives each
    // thread an arena of its own) takes no shots; what is left flies here.
    auto work = [&shots, &next] {
        std::vector<uint8_t> frame;
        try {
            frame = ChannelFrame;
        } catch (const std::bad_alloc&) {
            return;
        }
        BackBuffer = frame.data();
        for (size_t first; (first = next.fetch_add(Run)) < shots.size();)
            for (size_t i = first; i < std::min(first + Run, shots.size()); i++) FlyShot(shots[i]);
        BackBuffer = nullptr;
    };
    // A host that will not start all the threads (a process limit) gets the
    // work on those it did start, or on this thread alone; it is said once.
    std::vector<std::thread> threads;
    std::string refused;
    for (unsigned j = 0; j < jobs && refused.empty(); j++) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error& e) {
            refused = ErrnoText(e.code().value());
        }
    }
    static bool told = false;
    if (!refused.empty() && !told) {
        told = true;
        std::fprintf(stderr, "%s: could start %zu of %u threads (%s); the flights run on %zu\n", ProgramName,
                     threads.size(), jobs, refused.c_str(), std::max<size_t>(threads.size(), 1));
    }
    for (std::thread& t : threads) t.join();
    if (next < shots.size()) {
        uint8_t* const own = BackBuffer;
        work();
        BackBuffer = own;
    }
    if (next < shots.size()) {
        Refuse("not enough memory for a frame to fly the shots in");
    }
}
