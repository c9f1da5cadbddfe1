/*
 * Sorts a line by its opening '>' and its very last four characters, or by equality with the whole
 * invalid-mark comment.
 */
#include "time_marks.hpp"

namespace tessivane {

line_class classify_line(std::string_view text) {
    if (text.starts_with('>')) {
        if (text.ends_with("5  1")) return line_class::invalid_mark;
        if (text.ends_with("5  0")) return line_class::valid_mark;
        return line_class::kept;
    }
    if (text == invalid_mark_comment) return line_class::invalid_mark_comment;
    return line_class::kept;
}

} // namespace tessivane
