#pragma once

#include <cstdint>
#include <string>

namespace tessivane {

// What identifies a file's contents cheaply: device, inode, size and modification time.
struct file_state {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const file_state&) const = default;
};

// An input file opened for reading at any offset; its bytes are never decoded.
class input_file {
  public:
    // Opens the file; throws std::runtime_error "cannot read PATH: reason" when it cannot.
    explicit input_file(std::string path);
    ~input_file();
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    // Reads up to size bytes at offset; returns how many were read, 0 at the end of the file.
    std::size_t read_at(std::uint64_t offset, char* into, std::size_t size) const;
    // The text of the line that starts at offset, up to its CR or LF.
    std::string line_at(std::uint64_t offset) const;
    // The file's state now.
    file_state state() const;
    // The open file's descriptor, for copies made inside the kernel.
    int descriptor() const { return fd_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
};

// The state of the file a path names now; throws std::runtime_error when it cannot be read.
file_state state_of(const std::string& path);

// The description of a file that changed between or during the passes over it.
std::string changed_while_read(const std::string& path);

} // namespace tessivane
