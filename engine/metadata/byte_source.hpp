#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tessivane::metadata {

// Bytes that are read by position: a file on disk or bytes already in memory.
class byte_source {
  public:
    virtual ~byte_source() = default;
    // How many bytes there are.
    virtual std::uint64_t size() const = 0;
    // Copies out.size() bytes from offset on; false when they cannot all be read.
    virtual bool read_at(std::uint64_t offset, std::span<unsigned char> out) = 0;
};

// Bytes in memory.
class span_source : public byte_source {
  public:
    explicit span_source(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read_at(std::uint64_t offset, std::span<unsigned char> out) override;

  private:
    std::span<const unsigned char> bytes_;
};

// A file read with positioned reads: its first 4 KiB (a page, which the system reads whole
// anyway, where a JPEG's segment headers and often its whole Exif block lie) in one read, every
// read beyond them exactly as long as asked for. On Windows the file is opened by its extended
// path (\\?\), so it may lie deeper than 260 characters.
class file_source : public byte_source {
  public:
    // Opens the file; problem() tells why when it cannot be opened.
    explicit file_source(const std::filesystem::path& file);
    ~file_source() override;
    file_source(const file_source&) = delete;
    file_source& operator=(const file_source&) = delete;
    // Why the file cannot be read ("cannot be opened: " and the system's reason), or "".
    const std::string& problem() const { return problem_; }
    std::uint64_t size() const override { return size_; }
    bool read_at(std::uint64_t offset, std::span<unsigned char> out) override;

  private:
    bool read_from_file(std::uint64_t offset, std::span<unsigned char> out);

    static constexpr std::size_t first_bytes = 4096;
    std::intptr_t file_ = -1; // the descriptor, or on Windows the handle
    std::uint64_t size_ = 0;
    std::string problem_;
    std::vector<unsigned char> start_; // the first bytes, once read
};

} // namespace tessivane::metadata
