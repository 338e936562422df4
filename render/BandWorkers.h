#pragma once
// Worker threads that run one job in bands: every band at the same time,
// each on its own thread, so that the job's steps may wait for each other
// at a barrier. The threads are made on first need and kept for the next
// job, so that a redraw at every mouse step does not pay for making them.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BandWorkers {
public:
    BandWorkers() = default;
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;
    ~BandWorkers();

    // Calls job(band) for band = 0..bands-1 concurrently, band 0 on the
    // calling thread, and returns when all have returned. False, having run
    // nothing, when the system refuses the threads. One job at a time.
    bool Run(int32_t bands, const std::function<void(int32_t)>& job);

private:
    void Serve(int32_t band);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::vector<std::thread> threads_;  // threads_[b - 1] serves band b
    const std::function<void(int32_t)>* job_ = nullptr;
    uint64_t generation_ = 0;  // counts the jobs handed out
    int32_t lastBand_ = 0;  // bands 1..lastBand_ take part in the current job
    int32_t running_ = 0;  // helpers of the current job still at work
    bool stopping_ = false;
};
