#pragma once

#include "worker_thread.hpp"

#include <atomic>
#include <functional>
#include <string>

namespace tessivane {

// A file copied atomically (as copy_file_atomically does) on a thread of its own, so that the
// caller can read on meanwhile.
class background_copy {
  public:
    // Starts copying source to target.
    background_copy(const std::string& source, const std::string& target);
    // Stops an unfinished copy, leaving no target and no partial file, and waits for it.
    ~background_copy();
    background_copy(const background_copy&) = delete;
    background_copy& operator=(const background_copy&) = delete;

    // Whether the copy has ended, made or failed.
    bool ended() { return worker_.ended(); }
    // Waits for the end, calling pump about every 20 ms meanwhile; throws the copy's failure.
    void wait(const std::function<void()>& pump);

  private:
    std::atomic<bool> stop_{false};
    worker_thread worker_; // last: the copy it runs ends before stop_ goes
};

} // namespace tessivane
