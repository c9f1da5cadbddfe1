#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// One line of a text file: its bytes without the line break, and whether a break ended it.
struct text_line {
    std::string_view text;
    bool has_break = false;
};

// Reads a file line by line in large blocks. LF, CR LF and a lone CR each end a line; the bytes
// are never decoded.
class line_reader {
  public:
    // Opens the file; throws std::runtime_error naming it when it cannot be read.
    explicit line_reader(const std::string& path);
    ~line_reader();
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;

    // The next line, valid until the next call; false at the end of the file.
    bool next(text_line& line);
    // The 1-based number of the line last returned.
    std::size_t line_number() const { return line_number_; }
    // Bytes read from the file so far.
    std::size_t bytes_read() const { return bytes_read_; }

  private:
    bool fill();

    std::string path_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    std::size_t newline_ = 0; // first LF at or after begin_, or end_ if none is loaded
    bool eof_ = false;
    std::size_t line_number_ = 0;
    std::size_t bytes_read_ = 0;
};

} // namespace tessivane
