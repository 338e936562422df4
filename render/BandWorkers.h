#pragma once
// Worker threads that run one job in bands: every band at the same time,
// each on its own thread, so that the job's steps may wait for each other
// at a barrier. The threads are made on first need and kept for the next
// job, so that a redraw at every mouse step does not pay for making them.
// With them, what the bands of a job share: the dealer that hands out the
// rows of a step, and the keeper of the first exception a step raised.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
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

// Hands out the rows 0..count-1 of a step (pixel rows, slices, shares of a
// mesh) a few at a time to whichever band asks next, so that a band held up
// elsewhere, or over an empty part of the picture, leaves the rest to the
// others. Any thread of the job may deal.
class RowDealer {
public:
    RowDealer(int count, int rowsPerClaim) : count_(count), rowsPerClaim_(rowsPerClaim) {}
    // Calls draw(first, last) for runs of claimed rows until none are left.
    template <typename Draw>
    void Deal(Draw&& draw) {
        for (;;) {
            const int first = next_.fetch_add(rowsPerClaim_, std::memory_order_relaxed);
            if (first >= count_) return;
            draw(first, std::min(first + rowsPerClaim_, count_) - 1);
        }
    }
    // Calls draw(row) for every claimed row.
    template <typename Draw>
    void DealEach(Draw&& draw) {
        Deal([&](int first, int last) {
            for (int row = first; row <= last; ++row) draw(row);
        });
    }

private:
    const int count_;
    const int rowsPerClaim_;
    std::atomic<int> next_ = 0;
};

// The first exception that the steps of a job raised. A step run through
// Guard does not let its exception leave the band, so that its thread still
// meets the others at the job's barriers; the calling thread raises the
// kept one once every band has ended. Any thread of the job may guard.
class FirstFailure {
public:
    template <typename Step>
    void Guard(Step&& step) noexcept {
        try {
            step();
        } catch (...) {
            Keep(std::current_exception());
        }
    }
    // Whether a step has failed, for the others to stop early.
    bool Happened() const { return happened_.load(std::memory_order_relaxed); }
    // Raises the kept exception, if any. Once the bands have ended.
    void RaiseIfAny() const {
        if (first_) std::rethrow_exception(first_);
    }

private:
    void Keep(std::exception_ptr failure) {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (!first_) first_ = std::move(failure);
        happened_.store(true, std::memory_order_relaxed);
    }

    std::mutex mutex_;
    std::exception_ptr first_;
    std::atomic<bool> happened_ = false;
};
