/*
 * Runs jobs one at a time on a single thread that lives as long as the object. start hands over a
 * job, serve runs it with the mutex released, and running_ tells wait, wait_for and ended when it
 * is over. A job must have ended before the next start, because its end clears running_.
 */
#include "worker_thread.hpp"

#include <utility>

namespace tessivane {

worker_thread::worker_thread() : thread_([this] { serve(); }) {}

worker_thread::~worker_thread() {
    {
        std::unique_lock lock(mutex_);
        // serve checks closing_ first, so closing before a started job is picked up would drop it.
        changed_.wait(lock, [this] { return !running_; });
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void worker_thread::start(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        job_ = std::move(job);
        failure_ = nullptr;
        running_ = true;
    }
    changed_.notify_all();
}

void worker_thread::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !running_; });
    // failure_ stays set until the next start, so a further wait throws it again.
    if (failure_) std::rethrow_exception(failure_);
}

bool worker_thread::wait_for(std::chrono::milliseconds most) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, most, [this] { return !running_; })) return false;
    if (failure_) std::rethrow_exception(failure_);
    return true;
}

bool worker_thread::ended() {
    const std::lock_guard lock(mutex_);
    return !running_;
}

void worker_thread::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return running_ || closing_; });
        if (closing_) return;
        std::function<void()> job = std::move(job_);
        lock.unlock();
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failure_ = failure;
        running_ = false;
        changed_.notify_all();
    }
}

} // namespace tessivane
