/*
 * Serve takes the waiting job into running_ under the mutex, then drops the lock while the job is
 * drawn and done_ runs. Submit and Cancel can therefore replace the waiting job or set the running
 * job's stop flag meanwhile. running_ stays set until done_ has returned, so WaitIdle cannot
 * return early.
 */
#include "render/FocalRenderQueue.h"

#include <algorithm>
#include <chrono>

// A zero or negative band count still draws, on the queue's thread alone.
FocalRenderQueue::FocalRenderQueue(int bands, Done done) : bands_(std::max(1, bands)), done_(std::move(done)) {}

FocalRenderQueue::~FocalRenderQueue() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // The waiting job is dropped so that Serve, once woken, returns instead of starting it;
        // join then waits for the running job's done_.
        waiting_.reset();
        if (running_) running_->stop = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void FocalRenderQueue::Submit(std::shared_ptr<FocalJob> job, bool stopRunning) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The thread is started before waiting_ is replaced, so a throw leaves the earlier waiting
        // job queued.
        if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
        waiting_ = std::move(job);
        if (stopRunning && running_) running_->stop = true;
    }
    wake_.notify_all();
}

void FocalRenderQueue::Cancel() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (running_) running_->stop = true;
    waiting_.reset();
    // WaitIdle rechecks its predicate, so it returns only if nothing is still running.
    idle_.notify_all();
}

void FocalRenderQueue::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !running_ && !waiting_; });
}

void FocalRenderQueue::Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || waiting_; });
        if (stopping_) return;
        running_ = std::move(waiting_);
        const std::shared_ptr<FocalJob> job = running_;
        lock.unlock();
        Run(*job);
        done_(job);
        lock.lock();
        running_.reset();
        // With a job waiting, the loop takes it at once instead of signalling idle.
        if (!waiting_) idle_.notify_all();
    }
}

void FocalRenderQueue::Run(FocalJob& job) {
    const auto start = std::chrono::steady_clock::now();
    bool drawn = false;
    try {
        // The cells of the drawn area are left for the bands to write.
        job.canvas.Prepare(job.side, job.drawing.gamuts[0][0], job.drawing.width, job.drawing.rows);
        drawn = DrawFocalPicture(job.drawing, workers_, bands_, job.stop, job.canvas);
    } catch (...) {
        // Buffers that cannot be had leave the job unfinished; its owner is told as usual.
    }
    job.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // False also when Prepare threw, since drawn was never set.
    job.finished = drawn;
}
