#pragma once

#include "input_file.hpp"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

namespace tessivane {

// Reads the next piece of a file on a thread of its own while the caller works on the last one:
// the copy out of the system's cache then runs beside the caller's work on a second core.
class read_ahead {
  public:
    explicit read_ahead(const input_file& file);
    // Waits for a read still in flight.
    ~read_ahead();
    read_ahead(const read_ahead&) = delete;
    read_ahead& operator=(const read_ahead&) = delete;

    // Starts reading up to size bytes at offset into into, which stays untouched until taken.
    void start(std::uint64_t offset, char* into, std::size_t size);
    // Waits for the read started last; returns how many bytes it read; throws its failure.
    std::size_t take();

  private:
    void serve();

    const input_file& file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false, done_ = false, closing_ = false;
    std::uint64_t offset_ = 0;
    char* into_ = nullptr;
    std::size_t size_ = 0, got_ = 0;
    std::exception_ptr failure_;
    std::thread thread_; // last: it starts once everything above is ready
};

} // namespace tessivane
