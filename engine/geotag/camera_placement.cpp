/*
 * Moves photo positions from antenna to camera and reports how each offset was found. For each
 * placed photo one offset is chosen, from the MRK or by turning the lever arm, and the choice is
 * counted in an account that the whole pass shares. The position is then overwritten in place, so
 * a second pass over the same result would move it again. The summary text is built from the
 * account alone.
 */
#include "camera_placement.hpp"

#include <algorithm>
#include <cmath>

namespace tessivane::geotag {

namespace {

// Gives none alike for a photo without a mark, an index past the end and an empty entry, so a list
// left empty in the inputs needs no check by the caller.
template <typename T>
std::optional<T> at(const std::vector<std::optional<T>>& values, std::optional<std::size_t> i) {
    return i && *i < values.size() ? values[*i] : std::nullopt;
}

std::string whole_cm(double metres) {
    return std::to_string(std::lround(metres * 100));
}

// The offset of one photo and how it was found; none when the photo keeps its antenna.
std::optional<positions::ned_vector>
offset_of(const photo_position& photo, const camera_inputs& inputs, camera_account& account) {
    // With an MRK the lever arm is never consulted: a mark without an offset leaves its photo at
    // the antenna.
    if (inputs.from_mrk) {
        const auto offset = at(inputs.offset_at_mark, photo.mark_index);
        if (!offset) {
            account.notes.push_back(photo.name +
                                    ": its MRK line gives no camera offset: placed at the antenna");
            return std::nullopt;
        }
        ++account.by_mrk;
        const double length = positions::length_of(*offset);
        // value_or lets the first offset stand as both shortest and longest; later ones only widen
        // the range.
        account.shortest = std::min(account.shortest.value_or(length), length);
        account.longest = std::max(account.longest.value_or(length), length);
        return offset;
    }
    if (!inputs.arm) return std::nullopt;
    // The photo's own attitude goes first because it carries pitch and roll, which a course lacks.
    // Calling an empty std::function would throw, hence the test before the call.
    if (const auto attitude = inputs.attitude_of ? inputs.attitude_of(photo.name) : std::nullopt) {
        ++account.by_xmp;
        return ned_of_lever_arm(*attitude, *inputs.arm);
    }
    if (const auto velocity = at(inputs.velocity_at_mark, photo.mark_index))
        if (const auto course = course_attitude(*velocity)) {
            ++account.by_course;
            return ned_of_lever_arm(*course, *inputs.arm);
        }
    // Level flight is assumed: the down part needs no heading, the rest does.
    const bool heading_needed = inputs.arm->forward != 0 || inputs.arm->right != 0;
    // Without a heading, forward and right cannot be split into north and east, so an arm with no
    // down part leaves nothing to apply.
    if (inputs.arm->down == 0) {
        account.notes.push_back(photo.name +
                                ": placed without the lever arm: its XMP holds no flight attitude "
                                "and no course over ground is known at its mark");
        return std::nullopt;
    }
    // An arm of 0.05,0,0.12 moves the photo 0.12 m down and adds a note for the dropped 0.05; an
    // arm of 0,0,0.12 loses nothing and adds none.
    ++account.by_down_part;
    if (heading_needed)
        account.notes.push_back(photo.name +
                                ": placed with the lever arm's down part alone (level flight "
                                "assumed): its XMP holds no flight attitude and no course over "
                                "ground is known at its mark");
    return positions::ned_vector{0, 0, inputs.arm->down};
}

} // namespace

camera_account place_cameras(geotag_result& result, const camera_inputs& inputs) {
    camera_account account;
    for (photo_position& photo : result.positions) {
        // Skipped before an offset is sought, so photos without a position enter neither the
        // counts nor the notes.
        if (!photo.position) continue;
        const auto offset = offset_of(photo, inputs, account);
        if (!offset) continue;
        positions::position_row& row = *photo.position;
        const positions::geodetic_point camera =
            positions::moved_by_ned({row.latitude, row.longitude, row.height}, *offset);
        row.latitude = camera.latitude;
        row.longitude = camera.longitude;
        row.height = camera.height;
        photo.offset = offset;
    }
    return account;
}

std::string camera_summary_text(const camera_account& account) {
    std::string text;
    if (account.shortest) {
        // The rounded texts are compared, not the lengths: 0.081 and 0.084 m print as 8 cm, not
        // 8-8. Both lengths are set together, so testing the shortest covers the longest.
        const std::string low = whole_cm(*account.shortest), high = whole_cm(*account.longest);
        text += "camera offsets of the MRK applied: " + (low == high ? low : low + "-" + high) +
                " cm\n";
    }
    if (account.by_xmp || account.by_course) {
        text += "lever arm applied: " + std::to_string(account.by_xmp) +
                " photos turned by their XMP flight attitude, " +
                std::to_string(account.by_course) + " by the course over ground\n";
    }
    if (account.by_down_part)
        text += "lever arm's down part alone applied to " + std::to_string(account.by_down_part) +
                " photos (no attitude and no course over ground: level flight assumed)\n";
    for (const std::string& note : account.notes)
        text += note + "\n";
    return text;
}

} // namespace tessivane::geotag
