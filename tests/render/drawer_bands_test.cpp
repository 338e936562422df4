// The worker threads that draw a frame in bands.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "render/BandWorkers.h"

namespace {

TEST(DrawerBands, EveryBandRunsOnceAndAllRunTogether) {
    BandWorkers workers;
    // Growing, shrinking and repeating the band count reuses the threads.
    for (int32_t bands : {1, 4, 2, 8, 8, 3, 1, 5}) {
        std::vector<std::atomic<int>> runs(bands);
        std::vector<std::thread::id> ids(bands);
        // Every band waits here for all the others: the job would never
        // finish unless the bands run at the same time.
        std::barrier together(bands);
        const bool ran = workers.Run(bands, [&](int32_t band) {
            ++runs[band];
            ids[band] = std::this_thread::get_id();
            together.arrive_and_wait();
        });
        ASSERT_TRUE(ran);
        for (int32_t b = 0; b < bands; ++b) EXPECT_EQ(runs[b].load(), 1) << bands << " bands, band " << b;
        EXPECT_EQ(ids[0], std::this_thread::get_id());
        for (int32_t b = 1; b < bands; ++b) EXPECT_NE(ids[b], ids[0]);
    }
}

}  // namespace
