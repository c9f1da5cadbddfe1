/*
 * Keeps the text after the pane's last line break in last_line_ and prints finished lines at once.
 * With redraw_ the unfinished line is also drawn in place; without it the line is held back until
 * a break or finish() ends it. last_line_ can only be filled while out_ is set, which is why
 * finish() and draw_last_line() use out_ without testing it.
 */
#include "cli_view.hpp"

namespace tessivane {

cli_view::cli_view(inputs in, std::FILE* out, std::FILE* err, bool redraw_in_place,
                   std::string label)
    : in_(std::move(in)), out_(out), err_(err), redraw_(redraw_in_place), label_(std::move(label)) {
}

void cli_view::clear_status() {
    if (out_ && redraw_ && !last_line_.empty()) std::fputs("\n", out_);
    last_line_.clear();
}

void cli_view::append_status(std::string_view text) {
    if (!out_) return;
    const auto last_break = text.rfind('\n');
    if (last_break == std::string_view::npos) {
        last_line_ += text;
        draw_last_line();
        return;
    }
    // On a terminal the unfinished line is already shown; it is drawn once more, then finished.
    if (redraw_ && !last_line_.empty()) std::fputs("\r\033[K", out_);
    // With "10%" held and " done\nnext" arriving, this prints "10% done" with its break and keeps
    // "next".
    std::fwrite(last_line_.data(), 1, last_line_.size(), out_);
    std::fwrite(text.data(), 1, last_break + 1, out_);
    last_line_.assign(text.substr(last_break + 1));
    draw_last_line();
    std::fflush(out_);
}

void cli_view::replace_last_status_line(std::string_view text) {
    if (!out_) return;
    last_line_.assign(text);
    draw_last_line();
}

void cli_view::show_warning(std::string_view message) {
    // Ending the unfinished line first keeps the warning from landing in the middle of it on a
    // terminal.
    finish();
    std::fprintf(err_, "warning: %s%.*s\n", label_.c_str(), int(message.size()), message.data());
}

void cli_view::finish() {
    if (last_line_.empty()) return;
    if (redraw_) std::fputs("\r\033[K", out_);
    std::fwrite(last_line_.data(), 1, last_line_.size(), out_);
    std::fputs("\n", out_);
    std::fflush(out_);
    last_line_.clear();
}

void cli_view::draw_last_line() {
    if (!redraw_ || last_line_.empty()) return;
    // Erasing to the line end leaves no remainder when the new text is shorter.
    std::fputs("\r\033[K", out_);
    std::fwrite(last_line_.data(), 1, last_line_.size(), out_);
    std::fflush(out_);
}

} // namespace tessivane
