#pragma once

#include "text_blocks.hpp"

#include <string>

namespace tessivane {

// Reads a file line by line. LF, CR LF and a lone CR each end a line; the bytes are never decoded.
class line_reader {
  public:
    // Opens the file; throws std::runtime_error naming it when it cannot be read.
    explicit line_reader(const std::string& path) : blocks_(path) {}

    // The next line, valid until the next call; false at the end of the file.
    bool next(text_line& line);
    // The 1-based number of the line last returned.
    std::size_t line_number() const { return line_number_; }

  private:
    block_reader blocks_;
    line_cursor cursor_;
    std::size_t line_number_ = 0;
};

} // namespace tessivane
