/*
 * Turns a position into the text of each known XMP field and checks such text when it is read
 * back. The packet writer finds a property's kind with field_of, asks new_text for its
 * replacement, and after writing runs holds over the finished packet. The two switches must
 * therefore agree: a format changed in new_text needs a reading and a tolerance in holds that
 * accept it, or the written packet is refused. Nothing here keeps state; optional deviations that
 * are absent lead to an empty text and a failed check.
 */
#include "xmp_fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tessivane::metadata {

namespace {

// Digits after the decimal point in a number's text.
int decimals_of(std::string_view text) {
    // Counting stops at the first character that is no digit: "12.340" gives 3, "12" gives 0.
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return 0;
    int n = 0;
    for (std::size_t i = dot + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ++n;
    return n;
}

// Rounds to thousandths: 12.3456 becomes "12346/1000". That is off by at most half a thousandth,
// inside the 1e-3 that holds allows.
std::string rational_text(double value) {
    return std::to_string(std::llround(value * 1000.0)) + "/1000";
}

// The XMP GPSCoordinate form: degrees, decimal minutes and the hemisphere, "40,42.6201000000N".
std::string coordinate_text(double degrees, char positive, char negative) {
    // Counts in units of 1e-10 minute, 60e10 to a degree. Rounding before the split lets a carry
    // reach the degrees, so the minutes can never print as 60. For 40.5 the total is
    // 24300000000000, whole is 40 and rest is 300000000000, giving "40,30.0000000000N".
    const auto minutes_total = static_cast<long long>(std::llround(std::fabs(degrees) * 60e10));
    const long long whole = minutes_total / (60 * 10000000000LL);
    const long long rest = minutes_total % (60 * 10000000000LL);
    char text[64];
    // The fraction is padded to ten digits, as its leading zeros carry value. The sign shows only
    // in the letter, and zero takes the positive one.
    std::snprintf(text, sizeof text, "%lld,%lld.%010lld%c", whole, rest / 10000000000LL,
                  rest % 10000000000LL, degrees < 0 ? negative : positive);
    return text;
}

// DJI's RtkFlag for RTKLIB's solution quality: 50 fixed, 34 float, 16 single; none for the
// others, which DJI's values do not tell.
std::optional<int> rtk_flag_of(int quality) {
    if (quality == 1) return 50;
    if (quality == 2) return 34;
    if (quality == 5) return 16;
    return std::nullopt;
}

// Readings of a value's text, for reading a written packet back.
std::optional<double> decimal_of(std::string_view text) {
    text = trimmed(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters make the whole text unreadable instead of being ignored.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A rational "12/5" or a decimal.
std::optional<double> rational_of(std::string_view text) {
    text = trimmed(text);
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return decimal_of(text);
    const auto top = decimal_of(text.substr(0, slash)), bottom = decimal_of(text.substr(slash + 1));
    // A zero denominator counts as unreadable, so no infinity comes from the division.
    if (!top || !bottom || *bottom == 0) return std::nullopt;
    return *top / *bottom;
}

// A GPSCoordinate, "DDD,MM.mmk" or "DDD,MM,SSk", as signed degrees.
std::optional<double> coordinate_of(std::string_view text, char positive, char negative) {
    text = trimmed(text);
    if (text.empty() || (text.back() != positive && text.back() != negative)) return std::nullopt;
    const double sign = text.back() == negative ? -1 : 1;
    text.remove_suffix(1);
    double degrees = 0, scale = 1;
    // Each part weighs a sixtieth of the one before: "40,30,36N" is 40 + 30/60 + 36/3600 = 40.51.
    // A fourth part is left over after the loop and refused below.
    for (int part = 0; part < 3 && !text.empty(); ++part, scale *= 60) {
        const std::size_t comma = text.find(',');
        const auto value = decimal_of(text.substr(0, comma));
        if (!value) return std::nullopt;
        degrees += *value / scale;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    if (!text.empty()) return std::nullopt;
    return sign * degrees;
}

// An unreadable value is never near, and neither is a NaN, since its comparison is false.
bool near(const std::optional<double>& value, double expected, double tolerance) {
    return value && std::fabs(*value - expected) <= tolerance;
}

} // namespace

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Matches on namespace and local name, so the prefix a packet uses does not matter. The pointer is
// into the constant table and stays valid.
const field* field_of(const xmp_property& property) {
    for (const field& f : fields)
        if (property.uri == f.uri && property.name == f.name) return &f;
    return nullptr;
}

// Relies on the order of the enum: kinds up to exif_altitude_ref are the position, later ones its
// fix. A new kind must be placed on the right side of it.
bool is_position(field_kind kind) {
    return kind <= field_kind::exif_altitude_ref;
}

// Returns a view into the same characters, so it lives no longer than the text passed in.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// With old "+12.50", value 7.123456 and at least 4 decimals, the result is "+7.1235". A negative
// value keeps its minus under either format.
std::string decimal_like(std::string_view old, double value, int least_decimals) {
    const std::string_view was = trimmed(old);
    const int decimals = std::max(decimals_of(was), least_decimals);
    char text[64];
    std::snprintf(text, sizeof text, was.starts_with('+') ? "%+.*f" : "%.*f", decimals, value);
    return text;
}

std::optional<double> horizontal_error(const geotag_position& p) {
    // One deviation alone gives no error, as it would understate the horizontal one.
    if (!p.sdn || !p.sde) return std::nullopt;
    return std::hypot(*p.sdn, *p.sde);
}

// An empty result tells the packet writer to remove the property, which is how values of the
// former fix go when the position has nothing to put in their place.
std::optional<std::string> new_text(field_kind kind, std::string_view old,
                                    const geotag_position& p) {
    const auto deviation = [&](const std::optional<double>& sd) -> std::optional<std::string> {
        if (!sd) return std::nullopt;
        return decimal_like(old, *sd, 5);
    };
    switch (kind) {
    case field_kind::latitude:
        // Ten decimals round by at most 5e-11 degrees, well inside the 1e-9 that holds allows.
        return decimal_like(old, p.latitude, 10);
    case field_kind::longitude:
        return decimal_like(old, p.longitude, 10);
    case field_kind::height:
        return decimal_like(old, p.height, 4);
    case field_kind::exif_latitude:
        return coordinate_text(p.latitude, 'N', 'S');
    case field_kind::exif_longitude:
        return coordinate_text(p.longitude, 'E', 'W');
    case field_kind::exif_altitude:
        // The rational carries no sign; whether the height is below zero is told by
        // exif_altitude_ref alone.
        return rational_text(std::fabs(p.height));
    case field_kind::exif_altitude_ref:
        return std::string(p.height < 0 ? "1" : "0");
    case field_kind::rtk_flag:
        if (const auto flag = rtk_flag_of(p.quality)) return std::to_string(*flag);
        return std::nullopt;
    case field_kind::rtk_std_lat:
        return deviation(p.sdn);
    case field_kind::rtk_std_lon:
        return deviation(p.sde);
    case field_kind::rtk_std_hgt:
        return deviation(p.sdu);
    case field_kind::old_fix:
        return std::nullopt;
    case field_kind::positioning_error:
        // Keeps the form of the old value: a rational stays a rational, anything else becomes a
        // decimal.
        if (const auto error = horizontal_error(p))
            return old.find('/') != std::string_view::npos ? rational_text(*error)
                                                           : decimal_like(old, *error, 3);
        return std::nullopt;
    case field_kind::xy_accuracy:
        // The empty old text means no plus sign and exactly four decimals, whatever the packet had
        // before.
        if (const auto xy = horizontal_error(p)) return decimal_like("", *xy, 4);
        return std::nullopt;
    case field_kind::z_accuracy:
        if (p.sdu) return decimal_like("", *p.sdu, 4);
        return std::nullopt;
    }
    return std::nullopt;
}

// Each tolerance is wider than the rounding of the format new_text writes, so a freshly written
// value passes while a clearly different old one does not.
bool holds(field_kind kind, std::string_view text, const geotag_position& p) {
    const auto deviation = [&](const std::optional<double>& sd) {
        return sd && near(decimal_of(text), *sd, 1e-5);
    };
    switch (kind) {
    case field_kind::latitude:
        return near(decimal_of(text), p.latitude, 1e-9);
    case field_kind::longitude:
        return near(decimal_of(text), p.longitude, 1e-9);
    case field_kind::height:
        return near(decimal_of(text), p.height, 1e-3);
    case field_kind::exif_latitude:
        return near(coordinate_of(text, 'N', 'S'), p.latitude, 1e-9);
    case field_kind::exif_longitude:
        return near(coordinate_of(text, 'E', 'W'), p.longitude, 1e-9);
    case field_kind::exif_altitude:
        // Compares sizes only; a wrong sign is caught by the check of exif_altitude_ref.
        return near(rational_of(text), std::fabs(p.height), 1e-3);
    case field_kind::exif_altitude_ref:
        return trimmed(text) == (p.height < 0 ? "1" : "0");
    case field_kind::rtk_flag: {
        const auto flag = rtk_flag_of(p.quality);
        // A quality without a flag fails here, so a flag left in the packet is reported instead of
        // passing as current.
        return flag && trimmed(text) == std::to_string(*flag);
    }
    case field_kind::rtk_std_lat:
        return deviation(p.sdn);
    case field_kind::rtk_std_lon:
        return deviation(p.sde);
    case field_kind::rtk_std_hgt:
        return deviation(p.sdu);
    case field_kind::old_fix:
        // Such a field should be gone after writing, so finding one at all is a failure.
        return false;
    case field_kind::positioning_error: {
        const auto error = horizontal_error(p);
        // rational_of reads plain decimals too, which covers both forms new_text can write.
        return error && near(rational_of(text), *error, 1e-3);
    }
    case field_kind::xy_accuracy: {
        const auto xy = horizontal_error(p);
        return xy && near(decimal_of(text), *xy, 1e-4);
    }
    case field_kind::z_accuracy:
        return p.sdu && near(decimal_of(text), *p.sdu, 1e-4);
    }
    return false;
}

} // namespace tessivane::metadata
