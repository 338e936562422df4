#pragma once
// Focal-locus pictures drawn one at a time on kept threads: a job is a
// snapshot of a request with buffers of its own, so nothing it uses changes
// while it runs and the shared picture changes only where its owner takes
// the finished job over. The latest request wins: a job handed in while
// another waits replaces it, and a job may ask the running one to stop at
// its next row. Every job that ran is handed to `done` on the queue's thread
// when its bands have returned, stopped or not.
//
// Submit, Cancel and WaitIdle may be called from any one thread (the
// owner's); the destructor stops, drops and joins.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "render/BandWorkers.h"
#include "render/FocalBands.h"
#include "render/ViewCamera.h"

struct FocalJob {
    FocalDrawing drawing;
    ViewCamera camera;  // the camera the picture is drawn with, for its overlay
    Vector3 segmentEnd;  // the overlay runs from the origin to here
    int side = 0;  // of the square buffers
    bool print = false;  // for the printer, not the screen
    uint64_t generation = 0;  // order of the requests, given by the owner
    std::atomic<bool> stop = false;

    // Written by the queue's thread before the job is handed to `done`.
    FocalCanvas canvas;
    double milliseconds = 0;  // drawing time, on a steady clock
    bool finished = false;  // drawn to the end: neither stopped nor failed
};

class FocalRenderQueue {
public:
    using Done = std::function<void(std::shared_ptr<FocalJob>)>;

    // bands: threads per job, the queue's own included.
    FocalRenderQueue(int bands, Done done);
    ~FocalRenderQueue();
    FocalRenderQueue(const FocalRenderQueue&) = delete;
    FocalRenderQueue& operator=(const FocalRenderQueue&) = delete;

    // Queues job behind the running one, asking that one to stop when
    // stopRunning. A job that waited is dropped: never run, never handed to
    // done. Throws when the queue's thread cannot be made; the job is then
    // not queued.
    void Submit(std::shared_ptr<FocalJob> job, bool stopRunning);
    // Asks the running job to stop and drops the waiting one.
    void Cancel();
    // Returns once no job runs or waits (their done has been called).
    void WaitIdle();

private:
    void Serve();
    void Run(FocalJob& job);

    const int bands_;
    const Done done_;
    BandWorkers workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::shared_ptr<FocalJob> waiting_;
    std::shared_ptr<FocalJob> running_;
    bool stopping_ = false;
    std::thread thread_;  // made with the first job
};
