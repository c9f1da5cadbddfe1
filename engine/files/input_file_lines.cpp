#include "input_file.hpp"

#include <cstring>
#include <stdexcept>

// Reading a line at an offset, the same on every platform.

namespace tessivane {

namespace {
// A line longer than this is no line of a RINEX file.
constexpr std::size_t max_line_length = std::size_t{64} << 20;
} // namespace

std::string input_file::line_at(std::uint64_t offset) const {
    std::string line;
    char piece[256];
    for (;;) {
        const std::size_t got = read_at(offset + line.size(), piece, sizeof piece);
        const void* lf = std::memchr(piece, '\n', got);
        const std::size_t upto = lf ? static_cast<const char*>(lf) - piece : got;
        const void* cr = std::memchr(piece, '\r', upto);
        const std::size_t end = cr ? static_cast<const char*>(cr) - piece : upto;
        line.append(piece, end);
        if (end < got || got < sizeof piece) return line;
        if (line.size() > max_line_length) throw std::runtime_error(changed_while_read(path_));
    }
}

} // namespace tessivane
