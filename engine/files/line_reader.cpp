/*
 * Takes lines from the current block and fetches the next block whenever the cursor runs out.
 */
#include "line_reader.hpp"

namespace tessivane {

bool line_reader::next(text_line& line) {
    while (!cursor_.next(line)) {
        std::string_view block;
        if (!blocks_.next(block)) return false;
        cursor_ = {block};
    }
    ++line_number_;
    return true;
}

} // namespace tessivane
