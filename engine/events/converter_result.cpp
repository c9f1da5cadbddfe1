#include "converter.hpp"

namespace tessivane {

namespace {

bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

void last_line_keeper::add(std::string_view piece) {
    for (char c : piece) {
        if (c != '\n') {
            // A converter that writes without end keeps only so much of one line.
            if (open_.size() < 4096) open_ += c;
            continue;
        }
        if (!is_blank(open_)) done_ = open_;
        open_.clear();
    }
}

std::string last_line_keeper::last_line() const {
    std::string line = is_blank(open_) ? done_ : open_;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

} // namespace tessivane
