/*
 * Runs one file read at a time on a background thread and hands its result or its exception to the
 * caller. start posts a request under the mutex, serve copies it out and reads with the mutex
 * released, and take collects the outcome. Each start is to be paired with one take.
 */
#include "read_ahead.hpp"

#include <utility>

namespace tessivane {

read_ahead::read_ahead(const input_file& file) : file_(file), thread_([this] { serve(); }) {}

read_ahead::~read_ahead() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void read_ahead::start(std::uint64_t offset, char* into, std::size_t size) {
    {
        const std::lock_guard lock(mutex_);
        offset_ = offset;
        into_ = into;
        size_ = size;
        requested_ = true;
        done_ = false;
    }
    changed_.notify_all();
}

std::size_t read_ahead::take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    // Clearing done_ makes the next take wait for a new read instead of returning this result
    // again.
    done_ = false;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return got_;
}

void read_ahead::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return requested_ || closing_; });
        // Closing is checked before a request, so one not yet picked up is dropped.
        if (closing_) return;
        requested_ = false;
        const std::uint64_t offset = offset_;
        char* const into = into_;
        const std::size_t size = size_;
        lock.unlock();
        std::size_t got = 0;
        std::exception_ptr failure;
        try {
            got = file_.read_at(offset, into, size);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        got_ = got;
        failure_ = failure;
        done_ = true;
        changed_.notify_all();
    }
}

} // namespace tessivane
