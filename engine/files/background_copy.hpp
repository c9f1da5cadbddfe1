#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tessivane {

// A file copied atomically (as copy_file_atomically does) on a thread of its own, so that the
// caller can read on meanwhile.
class background_copy {
  public:
    // Starts copying source to target.
    background_copy(std::string source, std::string target);
    // Stops an unfinished copy, leaving no target and no partial file, and waits for it.
    ~background_copy();
    background_copy(const background_copy&) = delete;
    background_copy& operator=(const background_copy&) = delete;

    // Whether the copy has ended, made or failed.
    bool ended() const { return ended_.load(); }
    // Waits for the end, calling pump about every 20 ms meanwhile; throws the copy's failure.
    void wait(const std::function<void()>& pump);

  private:
    void copy(const std::string& source, const std::string& target);

    std::atomic<bool> stop_{false}, ended_{false};
    std::mutex mutex_;
    std::condition_variable ended_signal_;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace tessivane
