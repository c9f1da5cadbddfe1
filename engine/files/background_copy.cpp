#include "background_copy.hpp"

#include "atomic_file.hpp"

#include <chrono>

namespace tessivane {

namespace {
// Thrown between pieces of a copy that is no longer wanted.
struct copy_stopped {};
} // namespace

background_copy::background_copy(std::string source, std::string target)
    : thread_([this, source = std::move(source), target = std::move(target)] {
          copy(source, target);
      }) {}

background_copy::~background_copy() {
    stop_.store(true);
    thread_.join();
}

void background_copy::copy(const std::string& source, const std::string& target) {
    std::exception_ptr failure;
    try {
        copy_file_atomically(source, target, [this] {
            if (stop_.load()) throw copy_stopped{};
        });
    } catch (const copy_stopped&) {
        // Only the destructor stops a copy, and nobody waits for it then.
    } catch (...) {
        failure = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        failure_ = failure;
        ended_.store(true);
    }
    ended_signal_.notify_all();
}

void background_copy::wait(const std::function<void()>& pump) {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (ended_signal_.wait_for(lock, std::chrono::milliseconds(20),
                                       [this] { return ended_.load(); })) {
                if (failure_) std::rethrow_exception(failure_);
                return;
            }
        }
        if (pump) pump();
    }
}

} // namespace tessivane
