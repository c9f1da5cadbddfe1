#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tessivane {

// A thread of its own that runs one job at a time for its owner, such as reading the next piece
// of a file while the owner works on the last one, so that the copying out of the system's cache
// runs beside the owner's work on another core.
class worker_thread {
  public:
    worker_thread();
    // Waits for a job still running.
    ~worker_thread();
    worker_thread(const worker_thread&) = delete;
    worker_thread& operator=(const worker_thread&) = delete;

    // Starts a job; the one before must have been waited for.
    void start(std::function<void()> job);
    // Waits for the job started last; throws its failure, as often as asked.
    void wait();
    // Waits at most the given time; true, or the job's failure thrown, when the job has ended.
    bool wait_for(std::chrono::milliseconds most);
    // Whether the job started last has ended.
    bool ended();

  private:
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool running_ = false, closing_ = false;
    std::exception_ptr failure_;
    std::thread thread_; // last: it starts once everything above is ready
};

} // namespace tessivane
