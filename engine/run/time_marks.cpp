/*
 * Sorts observation lines by their text, and finds the invalid-mark comment in a whole block
 * without splitting it into lines.
 */
#include "time_marks.hpp"

#include "epoch_time.hpp"
#include "text_blocks.hpp"

#include <cstring>

namespace tessivane {

line_class classify_line(std::string_view text) {
    if (text.starts_with('>')) {
        if (ends_with_flag_and_count(text, "5  1")) return line_class::invalid_mark;
        if (ends_with_flag_and_count(text, "5  0")) return line_class::valid_mark;
        return line_class::kept;
    }
    if (text == invalid_mark_comment) return line_class::invalid_mark_comment;
    return line_class::kept;
}

std::size_t find_invalid_mark_comment(std::string_view block, std::size_t pos) {
    // Anchored on its 'T', a letter that observation data lines do not hold.
    const std::size_t length = invalid_mark_comment.size();
    // The comment opens with one blank, so its 'T' stands one past the line start: a search from
    // pos finds its first possible 'T' at pos + 1.
    for (pos += 1; pos < block.size();) {
        const void* hit = std::memchr(block.data() + pos, 'T', block.size() - pos);
        if (!hit) return std::string_view::npos;
        const std::size_t at = static_cast<const char*>(hit) - block.data() - 1;
        const std::size_t after = at + length;
        // The comment must fill its line, from a line start to a line break or the block's end.
        if ((at == 0 || block[at - 1] == '\n') && after <= block.size() &&
            (after == block.size() || block[after] == '\n') &&
            block.compare(at, length, invalid_mark_comment) == 0)
            return at;
        // This 'T' is at + 1, so the search resumes just past it.
        pos = at + 2;
    }
    return std::string_view::npos;
}

} // namespace tessivane
