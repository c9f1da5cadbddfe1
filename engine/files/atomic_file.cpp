#include "atomic_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace tessivane {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t buffer_size = 1 << 20;

// A fresh name beside the target: hidden, and marked as a part file should it ever be left over.
std::string temporary_name_for(const std::string& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    const fs::path path(target);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.part",
                  static_cast<unsigned long long>(generator()));
    std::string name = ".";
    name += path.filename().string();
    name += suffix;
    return (path.parent_path() / name).string();
}

void rename_over(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) {
        fs::remove(from, error);
        throw std::runtime_error("cannot write " + to + ": " + error.message());
    }
}

} // namespace

atomic_file::atomic_file(std::string target) : target_(std::move(target)), buffer_(buffer_size) {
    for (int attempt = 0; attempt < 8 && !file_; ++attempt) {
        temporary_ = temporary_name_for(target_);
        file_ = std::fopen(temporary_.c_str(), "wbx");
        if (!file_ && errno != EEXIST) break;
    }
    if (!file_) throw std::runtime_error("cannot write " + target_ + ": " + std::strerror(errno));
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

atomic_file::~atomic_file() {
    if (file_) std::fclose(file_);
    if (!committed_) std::remove(temporary_.c_str());
}

void atomic_file::fail(const std::string& what) {
    throw std::runtime_error("cannot write " + target_ + ": " + what);
}

void atomic_file::flush_buffer() {
    if (used_ && std::fwrite(buffer_.data(), 1, used_, file_) != used_) fail(std::strerror(errno));
    used_ = 0;
}

void atomic_file::write(std::string_view bytes) {
    // Everything goes out in whole buffers: fewer, larger writes cost less than the copying.
    if (bytes.size() > buffer_.size() - used_) {
        flush_buffer();
        if (bytes.size() >= buffer_.size()) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
                fail(std::strerror(errno));
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void atomic_file::write_from(int source_fd, std::uint64_t offset, std::uint64_t length) {
    flush_buffer();
    const int target_fd = fileno(file_);
    auto from = static_cast<off_t>(offset);
    while (length > 0) {
        const ssize_t done = ::copy_file_range(source_fd, &from, target_fd, nullptr, length, 0);
        if (done > 0) {
            length -= static_cast<std::uint64_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            fail(std::strerror(errno));
        // Where the kernel cannot copy between these files, the bytes come through here.
        char piece[1 << 16];
        while (length > 0) {
            const ssize_t got =
                ::pread(source_fd, piece, std::min<std::uint64_t>(length, sizeof piece), from);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) fail(got < 0 ? std::strerror(errno) : "the input ended early");
            write(std::string_view(piece, static_cast<std::size_t>(got)));
            flush_buffer();
            from += got;
            length -= static_cast<std::uint64_t>(got);
        }
    }
}

void atomic_file::restart() {
    used_ = 0;
    file_ = std::freopen(temporary_.c_str(), "wb", file_);
    if (!file_) fail(std::strerror(errno));
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

void atomic_file::commit() {
    flush_buffer();
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) fail(std::strerror(errno));
    rename_over(temporary_, target_);
    committed_ = true;
}

void copy_file_atomically(const std::string& source, const std::string& target) {
    const std::string temporary = temporary_name_for(target);
    std::error_code error;
    fs::copy_file(source, temporary, fs::copy_options::none, error);
    if (error) {
        const std::string why = error.message();
        if (error != std::errc::file_exists) fs::remove(temporary, error);
        throw std::runtime_error("cannot copy " + source + " to " + target + ": " + why);
    }
    rename_over(temporary, target);
}

} // namespace tessivane
