#pragma once

#include "input_file.hpp"
#include "worker_thread.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// One line of a text file: its bytes without the line break, and whether a break ended it.
struct text_line {
    std::string_view text;
    bool has_break = false;
};

// Reads a file in large blocks that each end right after a line break (the last one may end
// without). LF, CR LF and a lone CR each end a line; a CR LF is never split between blocks.
class block_reader {
  public:
    // Opens the file at a byte offset; throws std::runtime_error naming it when it cannot be
    // read. Blocks are about block_size bytes, longer only where a line is.
    explicit block_reader(const std::string& path, std::uint64_t offset = 0,
                          std::size_t block_size = default_block_size);
    block_reader(const block_reader&) = delete;
    block_reader& operator=(const block_reader&) = delete;

    static constexpr std::size_t default_block_size = std::size_t{4} << 20;

    // The next block, valid until the next call; false at the end of the file.
    bool next(std::string_view& block);
    // The file offset of the first byte of the block last returned.
    std::uint64_t block_offset() const { return block_offset_; }
    // Whether the block last returned is known to hold no CR (false: it may hold one).
    bool block_without_cr() const { return file_without_cr_ || data_without_cr_; }
    // Tells the reader that the file holds no CR (an earlier pass found none), so it need not
    // look for one.
    void know_without_cr() { file_without_cr_ = true; }
    // The file offset just past the last block returned.
    std::uint64_t end_offset() const { return next_offset_; }
    const std::string& path() const { return file_.path(); }
    const input_file& file() const { return file_; }

  private:
    void read_more();
    void take_read_ahead();
    void start_read_ahead();

    // Free bytes kept in front of a piece read ahead, for the unfinished line before it.
    static constexpr std::size_t room_before = std::size_t{64} << 10;

    input_file file_;
    std::size_t block_size_;
    std::uint64_t read_offset_ = 0; // where the next read starts
    std::vector<char> buffer_;
    // Once the file proves longer than a block, the next piece is read into spare_ meanwhile.
    std::vector<char> spare_;
    std::size_t ahead_got_ = 0;
    bool ahead_in_flight_ = false, ahead_off_ = false;
    // The worker also looks for CR in what it read, so that the caller need not.
    bool ahead_without_cr_ = false, data_without_cr_ = false, file_without_cr_ = false;
    std::size_t begin_ = 0, end_ = 0; // unreturned bytes
    std::uint64_t block_offset_ = 0, next_offset_ = 0;
    bool eof_ = false;
    // Last, so that a read still in flight ends before anything it writes to goes.
    std::unique_ptr<worker_thread> ahead_;
};

// A block of a file: its bytes, the file offset of its first byte, and whether it is known to
// hold no CR.
struct file_block {
    std::string_view text;
    std::uint64_t base = 0;
    bool without_cr = false;

    // Whether a CR may end any of its lines: looked for only when not known.
    bool may_hold_cr() const;
};

// Passes every block of the reader's file to take and calls pump every few megabytes; throws
// "FILE changed while it was being read" when by the end the file is not as expected.
void read_whole_file(block_reader& reader, const file_state& expected,
                     const std::function<void()>& pump,
                     const std::function<void(const file_block&)>& take);

// Splits a block into lines, in time linear in the block's size whatever its line ends.
struct line_cursor {
    std::string_view block;
    std::size_t pos = 0;
    // The first LF at or after pos (the block's size if none), once looked for: lines that CR
    // alone ends reuse it instead of looking through the rest of the block each time.
    std::size_t next_lf = unknown;

    static constexpr std::size_t unknown = std::string_view::npos;

    // The next line; false at the end of the block.
    bool next(text_line& line);
};

// In a block without CR: where the next line that begins with '>' starts, at or after pos, or
// npos. pos must be the start of a line.
std::size_t find_marked_line(std::string_view block, std::size_t pos);

// In a block with any line ends: where the next line that begins with '>' starts, at or after
// pos, or npos.
std::size_t find_marked_line_any_ends(std::string_view block, std::size_t pos);

// The end of the line that starts at pos in a block with any line ends: its CR or LF, or the
// block's end.
std::size_t line_end_any_ends(std::string_view block, std::size_t pos);

// The end of the line that starts at pos in a block without CR: its LF, or the block's end.
std::size_t line_end(std::string_view block, std::size_t pos);

// How many LF bytes a piece of text holds.
std::size_t count_line_feeds(std::string_view text);

// The 1-based number of the line that starts at a byte offset of a file, for messages.
std::size_t line_number_at(const std::string& path, std::uint64_t offset);

} // namespace tessivane
