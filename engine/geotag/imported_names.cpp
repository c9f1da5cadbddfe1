/*
 * Handles the formats whose importers know a photo by its file name alone. One part strips the
 * subfolder from the names, another groups the photos that would then collide, and the last turns
 * those groups into the refusal shown to the user. Collisions have to be looked for while the
 * names still hold their subfolders, since the refusal lists the full names and builds its
 * renaming example from them.
 */
#include "imported_names.hpp"

#include <algorithm>
#include <map>

namespace tessivane::geotag {

namespace {

// Windows programs and case-insensitive folders take "DJI_0001.JPG" and "dji_0001.jpg" as one.
std::string ascii_lower(std::string_view text) {
    // Only A to Z change. Bytes outside ASCII stay as they are, so names that differ in the case
    // of an accented letter count as different.
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lower;
}

// What the importer of a format matches a row with.
std::string importer_rule(const std::string& format) {
    if (format == "odm")
        return "OpenDroneMap reads every image from one images folder and finds its geo.txt "
               "line by the file name alone";
    if (format == "metashape")
        return "Metashape finds a camera's reference row by its label, the file name alone";
    // Any format other than odm and metashape ends here, as in format_title. A format added to
    // matches_file_name_alone needs a branch in both, or its refusal speaks of PIX4D.
    return "PIX4Dmatic finds an image's geolocation row by the image name alone";
}

// The file a format writes, for the refusal.
std::string format_title(const std::string& format) {
    if (format == "odm") return "OpenDroneMap's geo.txt";
    if (format == "metashape") return "the Metashape reference file";
    return "the PIX4D image geolocation file";
}

} // namespace

bool matches_file_name_alone(const std::string& format) {
    return format == "pix4d" || format == "metashape" || format == "odm";
}

std::string file_name_alone(std::string_view name) {
    // Photos of subfolders are named with "/" on every system.
    const std::size_t slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::vector<photo_position> under_file_names_alone(std::vector<photo_position> photos) {
    for (photo_position& photo : photos)
        photo.name = file_name_alone(photo.name);
    return photos;
}

std::vector<std::vector<std::string>>
photos_sharing_a_file_name(const std::vector<photo_position>& photos) {
    // From the lowered file name to the index of its group. The map only looks groups up; the
    // order of the result comes from the vector.
    std::map<std::string, std::size_t> group_of;
    std::vector<std::vector<std::string>> groups;
    for (const photo_position& photo : photos) {
        // The size before the new group is appended is the index that group will have. For
        // 100MEDIA/DJI_0001.JPG, 100MEDIA/DJI_0002.JPG and 101MEDIA/dji_0001.jpg the indices are
        // 0, 1 and 0.
        const auto [at, added] =
            group_of.try_emplace(ascii_lower(file_name_alone(photo.name)), groups.size());
        if (added) groups.emplace_back();
        groups[at->second].push_back(photo.name);
    }
    // Groups of one go only after the loop, because erasing earlier would shift the indices held
    // in group_of.
    std::erase_if(groups, [](const std::vector<std::string>& group) { return group.size() < 2; });
    return groups;
}

std::string shared_file_name_refusal(const std::string& format,
                                     const std::vector<std::vector<std::string>>& groups,
                                     std::size_t shown) {
    std::string text = format_title(format) + " is not written: " + importer_rule(format) +
                       ", and " + std::to_string(groups.size()) +
                       (groups.size() == 1 ? " file name is" : " file names are") +
                       " shared by photos of this flight (a numbering that restarted in another "
                       "folder):\n";
    for (std::size_t g = 0; g < groups.size() && g < shown; ++g) {
        // Takes the first photo's spelling as the heading, so a group must not be empty;
        // photos_sharing_a_file_name returns groups of at least two.
        text += file_name_alone(groups[g].front()) + ": ";
        for (std::size_t i = 0; i < groups[g].size(); ++i)
            text += (i ? ", " : "") + groups[g][i];
        text += '\n';
    }
    if (groups.size() > shown)
        text += "and " + std::to_string(groups.size() - shown) + " more shared file names\n";
    // A renaming that keeps the folder in the name, shown on a photo of the flight.
    std::string example;
    if (!groups.empty()) {
        // The last photo of the first group serves as the example: 101MEDIA/DJI_0001.JPG becomes
        // 101MEDIA_DJI_0001.JPG. A photo without a subfolder gives no example, as the new name
        // would equal the old.
        const std::string& photo = groups.front().back();
        const std::size_t slash = photo.rfind('/');
        if (slash != std::string::npos) {
            std::string renamed = photo;
            std::replace(renamed.begin(), renamed.end(), '/', '_');
            example = " (" + photo + " as " + renamed + ", say)";
        }
    }
    return text + "rename the photos so that no two share a file name" + example +
           ", or geotag each subfolder on its own (it as the photos folder) into a file of its "
           "own, for a project of its own; the reference CSV and the KML keep the subfolders";
}

} // namespace tessivane::geotag
