/*
 * Writes photo positions as a CSV file and as OpenDroneMap's geo.txt, and holds the number and
 * field formatting they use. Both writers skip photos without a position. The CSV can quote a
 * difficult name; geo.txt is written without quoting, so a name that would split its fields stops
 * the whole text with an exception.
 */
#include "reference_file.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace tessivane::geotag {

std::string decimal(double value, int decimals) {
    char text[64];
    // to_chars ignores the locale, and the fixed format keeps exponents out. A value whose digits
    // overrun the 64 characters, such as 1e60 with 9 decimals, ends in the exception below.
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) throw std::runtime_error("a number too large for a reference file");
    // With 4 decimals -0.00004 comes out as "-0.0000" and loses its sign, while "-0.0001" holds
    // another digit and keeps it.
    std::string written(text, end);
    // -0.0000 reads as a sign that is not there.
    if (written.find_first_not_of("-0.") == std::string::npos && written.front() == '-')
        written.erase(0, 1);
    return written;
}

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

double horizontal_accuracy(const positions::position_row& position) {
    return std::hypot(position.sdn, position.sde);
}

std::string reference_csv_text(const std::vector<photo_position>& photos) {
    // The first seven columns as they always were: readers take them by position.
    std::string text = "name,latitude,longitude,height,horizontal_accuracy,vertical_accuracy,"
                       "quality,offset_north,offset_east,offset_down,height_reference\n";
    for (const photo_position& photo : photos) {
        if (!photo.position) continue;
        const positions::position_row& p = *photo.position;
        text += csv_field(photo.name) + ',' + decimal(p.latitude, 9) + ',' +
                decimal(p.longitude, 9) + ',' + decimal(p.height, 4) + ',' +
                decimal(horizontal_accuracy(p), 4) + ',' + decimal(p.sdu, 4) + ',' +
                std::to_string(p.quality) + ',';
        // Without an offset the commas still hold three empty fields, so each row has the header's
        // eleven columns.
        if (photo.offset)
            text += decimal(photo.offset->north, 4) + ',' + decimal(photo.offset->east, 4) + ',' +
                    decimal(photo.offset->down, 4) + ',';
        else
            text += ",,,";
        text += std::string(ellipsoid_name) + '\n';
    }
    return text;
}

bool fits_geo_txt(std::string_view name) {
    return !name.empty() && name.find_first_of(" \t\r\n") == std::string_view::npos;
}

std::string odm_geo_text(const std::vector<photo_position>& photos) {
    std::string text = "EPSG:4326\n";
    for (const photo_position& photo : photos) {
        if (!photo.position) continue;
        // Checked only for placed photos: a name with a blank does no harm where no row is
        // written.
        if (!fits_geo_txt(photo.name))
            throw std::runtime_error("a photo name with a blank cannot go into geo.txt: '" +
                                     photo.name + "'");
        const positions::position_row& p = *photo.position;
        text += photo.name + ' ' + decimal(p.longitude, 9) + ' ' + decimal(p.latitude, 9) + ' ' +
                decimal(p.height, 4) + " 0 0 0 " + decimal(horizontal_accuracy(p), 4) + ' ' +
                decimal(p.sdu, 4) + '\n';
    }
    return text;
}

} // namespace tessivane::geotag
