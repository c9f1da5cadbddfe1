/*
 * Builds the text of header comment lines, including the one that records a time shift, and lays
 * it out in fixed columns.
 */
#include "header_comment.hpp"

#include <ctime>

namespace tessivane {

namespace {
constexpr std::size_t label_column = 60;
}

std::string comment_lines(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    // The loop body runs before the test, so an empty text still gives one blank labelled line; 61
    // characters give two.
    do {
        std::string piece(text.substr(pos, label_column));
        piece.resize(label_column, ' ');
        out += piece + "COMMENT\n";
        pos += label_column;
    } while (pos < text.size());
    return out;
}

std::string zero_filled_offset(long long offset_ms) {
    std::string digits = std::to_string(offset_ms < 0 ? -offset_ms : offset_ms);
    // The minus sign takes one of the four places: 5 becomes "0005", -5 becomes "-005", and -12345
    // keeps all its digits.
    const std::size_t width = offset_ms < 0 ? 3 : 4;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return offset_ms < 0 ? "-" + digits : digits;
}

std::string manipulation_comment_text(long long offset_ms, std::string_view local_time) {
    return "event manipulation: " + zero_filled_offset(offset_ms) + " [ms] offset, " +
           std::string(local_time);
}

std::string local_time_now() {
    const std::time_t now = std::time(nullptr);
    char buffer[32] = {};
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return buffer;
}

} // namespace tessivane
