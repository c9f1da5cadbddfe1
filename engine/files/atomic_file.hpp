#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// A file written under a temporary name in its target's folder and renamed over the target only
// when complete, so a failed write leaves no partial file and an older target as it was.
class atomic_file {
  public:
    // Creates the temporary file; throws std::runtime_error naming the target when it cannot.
    explicit atomic_file(std::string target);
    // Removes the temporary file unless it was committed.
    ~atomic_file();
    atomic_file(const atomic_file&) = delete;
    atomic_file& operator=(const atomic_file&) = delete;

    // Appends bytes.
    void write(std::string_view bytes);
    // Appends length bytes of the open file source_fd from offset, inside the kernel where it
    // can, in order with write().
    void write_from(int source_fd, std::uint64_t offset, std::uint64_t length);
    // Drops everything written so far.
    void restart();
    // Flushes, closes and renames the file over its target.
    void commit();

  private:
    void flush_buffer();
    [[noreturn]] void fail(const std::string& what);

    std::string target_, temporary_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool committed_ = false;
};

// Copies a file byte for byte to a target, replacing it atomically; throws std::runtime_error
// naming both files when it cannot.
void copy_file_atomically(const std::string& source, const std::string& target);

} // namespace tessivane
