#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tessivane {

// A file written where no one sees it and put in place under its target's name only when
// complete, so a failed or interrupted write leaves no partial file and an older target as it
// was. Where the file system allows, the file has no name at all until then; elsewhere it has a
// short hidden name in the target's folder that the interrupt handlers remove.
class atomic_file {
  public:
    // Creates the hidden file; throws std::runtime_error naming the target when it cannot.
    explicit atomic_file(std::string target);
    // Removes the hidden file unless it was committed.
    ~atomic_file();
    atomic_file(const atomic_file&) = delete;
    atomic_file& operator=(const atomic_file&) = delete;

    // Appends bytes.
    void write(std::string_view bytes);
    // Appends length bytes of the open file source_fd from offset, inside the kernel where it
    // can, in order with write().
    void write_from(int source_fd, std::uint64_t offset, std::uint64_t length);
    // Writes out, closes and puts the file in place under its target's name. Where the file is
    // first flushed to the disk (Windows), pump is called every few milliseconds meanwhile.
    void commit(const std::function<void()>& pump = {});

  private:
    friend void copy_file_atomically(const std::string&, const std::string&,
                                     const std::function<void()>&);
    bool clone_from(int source_fd);
    void flush_buffer();
    char* buffer();
    void write_out(const char* data, std::size_t size);
    bool copy_in_kernel(int source_fd, std::uint64_t& offset, std::uint64_t& length);
    void link_in_place();
    [[noreturn]] void fail(int error);

    std::string target_, name_, temporary_; // temporary_: empty while the file has no name
    int folder_ = -1, fd_ = -1;
    int slot_ = -1; // where the hidden name is registered for the interrupt handlers
    static constexpr std::size_t buffer_size = std::size_t{1} << 20;
    std::unique_ptr<char[]> buffer_; // made when first needed, left uninitialised
    std::size_t used_ = 0;
    bool committed_ = false;
};

// Copies source to target atomically in pieces of 64 MiB (copy_file_range), calling pump
// between pieces; shares the blocks (ioctl FICLONE) where the file system can. Throws
// std::runtime_error naming the one file that failed and the system's reason.
void copy_file_atomically(const std::string& source, const std::string& target,
                          const std::function<void()>& pump);

// Removes every hidden file that is still being written. Async-signal-safe.
void remove_unfinished_files() noexcept;

// For tests: behave as on a file system without unnamed files, so hidden files get names.
void use_named_temporaries_only(bool named_only);

} // namespace tessivane
