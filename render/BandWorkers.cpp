/*
 * Runs a job's bands on helper threads kept between jobs. Run publishes the job under the mutex
 * and raises generation_. Each helper waits in Serve on wake_, runs its band and counts running_
 * down. Run runs band 0 itself, then waits on finished_ until running_ reaches zero. The
 * destructor sets stopping_ and joins every thread.
 */
#include "render/BandWorkers.h"

#include <system_error>

BandWorkers::~BandWorkers() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

bool BandWorkers::Run(int32_t bands, const std::function<void(int32_t)>& job) {
    if (bands <= 1) {
        job(0);
        return true;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        try {
            // Grows the pool to bands - 1 helpers. Threads left over from a larger job stay idle
            // through lastBand_.
            while (static_cast<int32_t>(threads_.size()) < bands - 1) {
                const int32_t band = static_cast<int32_t>(threads_.size()) + 1;
                threads_.emplace_back([this, band] { Serve(band); });
            }
        } catch (const std::system_error&) {
            // The threads made so far wait for a job that they can serve later.
            return false;
        }
        job_ = &job;
        lastBand_ = bands - 1;
        running_ = bands - 1;
        ++generation_;
    }
    wake_.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(mutex_);
    // Only after every helper has counted down is the caller's job no longer referenced, so job_
    // can be cleared.
    finished_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
    return true;
}

void BandWorkers::Serve(int32_t band) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // A thread made inside Run gets the lock only after generation_ was raised, so its seen of
        // 0 makes it join the job it was made for.
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        // A spare helper records the generation but leaves running_ alone.
        if (band > lastBand_) continue;
        const std::function<void(int32_t)>& job = *job_;
        // Unlocked while the band runs, so the bands overlap and may meet at barriers.
        lock.unlock();
        job(band);
        lock.lock();
        if (--running_ == 0) finished_.notify_one();
    }
}
