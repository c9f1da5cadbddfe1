// The window's fields and the check box: their texts and placeholders, what a change of one
// means for the others, and the record-time choice.

#include "derived_paths.hpp"
#include "mrk_record.hpp"
#include "native_path.hpp"
#include "window_model.hpp"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessivane {

// The one mapping from a control to its stored text. Writing through the reference neither redraws
// the field nor updates what depends on it, so set_text and text_edited call text_changed
// afterwards.
std::string& window_model::text_of(control field) {
    switch (field) {
    case control::observation_field:
        return observation_;
    case control::record_field:
        return record_;
    case control::photos_field:
        return photos_;
    case control::offset_field:
        return offset_;
    case control::pos_field:
        return positions_;
    case control::lever_arm_field:
        return lever_arm_;
    default:
        throw std::logic_error("a control without text");
    }
}

// Casting const away lets both versions share one switch; text_of itself changes nothing.
const std::string& window_model::text(control field) const {
    return const_cast<window_model*>(this)->text_of(field);
}

// The offset field has no placeholder and gets an empty view, which shows_placeholder_when_emptied
// takes as leave to stay empty.
std::string_view window_model::placeholder_of(control field) const {
    return field == control::observation_field ? observation_placeholder
           : field == control::record_field    ? record_placeholder
           : field == control::photos_field    ? photos_placeholder
           : field == control::pos_field       ? pos_placeholder
           : field == control::lever_arm_field ? lever_arm_placeholder
                                               : std::string_view();
}

// For changes made by the program: the text is stored first, because text_changed reads the
// members.
void window_model::set_text(control field, std::string text) {
    text_of(field) = std::move(text);
    face_.show_text(field, text_of(field));
    text_changed(field);
}

// Can re-enter itself once: a new observation file may reset the photos field through set_text,
// and that inner call goes no further, since only the observation field leads to
// forget_photos_of_other_file.
void window_model::text_changed(control field) {
    if (field == control::observation_field) forget_photos_of_other_file();
    // Remembers which observation file the folder was chosen for; empty means no folder, or no
    // observation file yet.
    if (field == control::photos_field)
        photos_for_ = photos_folder().empty() || observation_ == observation_placeholder
                          ? std::string()
                          : observation_;
    if (field == control::record_field) show_record_time_usable();
    show_geotag_ready();
}

void window_model::forget_photos_of_other_file() {
    const std::string now = observation_ == observation_placeholder ? std::string() : observation_;
    // An observation field emptied on the way to another path keeps the folder until that path.
    if (now.empty() || photos_folder().empty()) return;
    // A folder chosen before any observation file is tied to the first one that follows. One
    // chosen for a.obs stays while the field says a.obs and is dropped when it becomes b.obs.
    if (photos_for_.empty() || photos_for_ == now) {
        photos_for_ = now;
        return;
    }
    // Copies, because the set_text below overwrites photos_ and, through text_changed,
    // photos_for_, and the note needs both.
    const std::string folder = photos_, chosen_for = photos_for_;
    set_text(control::photos_field, std::string(photos_placeholder));
    if (!pane_.empty() && pane_.back() != '\n') pane_ += '\n';
    append_status("photos folder " + folder + " left out: it was chosen for " + chosen_for + "\n");
    face_.show_pane_end();
}

// True means that set_text has already stored the placeholder and run text_changed, so the caller
// must stop there.
bool window_model::shows_placeholder_when_emptied(control field, std::string_view text) {
    const std::string_view placeholder = placeholder_of(field);
    if (!text.empty() || placeholder.empty()) return false;
    set_text(field, std::string(placeholder));
    face_.select_all(field);
    return true;
}

// The next dialog folder is the photos folder itself, but the parent for a file: /logs/a.obs gives
// /logs. It is worked out before path is moved from.
void window_model::set_path(control field, std::string path) {
    const std::filesystem::path native = path_of(path);
    last_folder_ = field == control::photos_field ? path : tessivane::text_of(native.parent_path());
    set_text(field, std::move(path));
}

void window_model::set_checked(bool checked) {
    checked_ = checked;
    face_.show_checked(checked);
    show_record_time_usable();
}

// A record field still at its placeholder counts as not MRK, so ticking the box is enough to offer
// the choice.
bool window_model::record_time_applies() const {
    return checked_ &&
           (record_ == record_placeholder || !is_mrk_path(without_line_breaks(record_)));
}

// Depends on checked_, record_ and running_, so it has to be called again after a change to any of
// them.
void window_model::show_record_time_usable() {
    face_.enable(control::record_time_choice, !running_ && record_time_applies());
}

// For changes made by the user: the field already shows the text, so it is stored without being
// sent back, unless it had to be altered.
void window_model::text_edited(control field, std::string_view text) {
    // A path is one line: line breaks never get into a path field.
    if (field != control::offset_field && text.find_first_of("\r\n") != std::string_view::npos) {
        set_text(field, without_line_breaks(text));
        return;
    }
    if (shows_placeholder_when_emptied(field, text)) return;
    text_of(field) = text;
    text_changed(field);
}

// Unlike set_checked, does not call the face, as the box already shows its new state.
void window_model::check_toggled(bool checked) {
    checked_ = checked;
    show_record_time_usable();
}

// Built once, on first use. record_time_ is an index into this list, so the order matters: 0 is
// the file's own time, 1 GPS, 2 UTC, and the offsets start at 3.
const std::vector<std::string>& window_model::record_time_choices() {
    static const std::vector<std::string> choices = [] {
        std::vector<std::string> items = {"as the file says", "GPS", "UTC"};
        // The offsets from UTC that the world's local times use.
        for (const char* offset :
             {"-12:00", "-11:00", "-10:00", "-09:30", "-09:00", "-08:00", "-07:00", "-06:00",
              "-05:00", "-04:00", "-03:30", "-03:00", "-02:00", "-01:00", "+01:00", "+02:00",
              "+03:00", "+03:30", "+04:00", "+04:30", "+05:00", "+05:30", "+05:45", "+06:00",
              "+06:30", "+07:00", "+08:00", "+08:45", "+09:00", "+09:30", "+10:00", "+10:30",
              "+11:00", "+12:00", "+12:45", "+13:00", "+14:00"})
            items.push_back(std::string("UTC") + offset);
        return items;
    }();
    return choices;
}

// An index past the end falls back to 0, which keeps the lookup in record_time_text within the
// list.
void window_model::record_time_chosen(std::size_t index) {
    record_time_ = index < record_time_choices().size() ? index : 0;
}

// Item 0 gives an empty text, not its label; index 6, for example, gives "UTC-09:30".
std::string window_model::record_time_text() {
    return record_time_ == 0 ? std::string() : record_time_choices()[record_time_];
}

// Keeps pane_ in step with the user's edits, so that a later note is added to the text as edited.
void window_model::pane_edited(std::string_view text) {
    pane_ = text;
}

void window_model::field_focused(control field, bool by_click) {
    // Typing then replaces the placeholder; a click selects on its release instead.
    if (!by_click && text(field) == placeholder_of(field)) face_.select_all(field);
}

void window_model::field_clicked(control field, bool text_selected) {
    // Also a click into a field that already has the focus: the placeholder is never edited
    // into. A drag over part of it is the user's own selection.
    if (!text_selected && text(field) == placeholder_of(field)) face_.select_all(field);
}

} // namespace tessivane
