/*
 * Pulls three flight angles out of the XMP text of a JPEG, searching that text directly instead of
 * parsing it as XML. A path or a byte span is wrapped in a source, and read_flight_attitude walks
 * the segments until the first XMP one, whose text goes on to flight_attitude_in_xmp. Nothing is
 * thrown or explained here on bad input: a wrong start, a failed read or a missing angle gives an
 * empty result.
 */
#include "xmp_attitude.hpp"

#include "jpeg_segments.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace tessivane::metadata {

namespace {

// The length is given because the name ends in a zero byte, which a view made from the literal
// alone would stop before: 28 characters and the zero make 29.
constexpr std::string_view xmp_name("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr unsigned char app1 = 0xe1;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A decimal number with blanks around it and an optional sign.
std::optional<double> number_of(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    // from_chars takes a minus sign but no plus, so "+12.5" has to become "12.5" first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The whole text must be used up, so "12.5m" is refused, and "1e2" too, as the fixed format
    // stops at the e. The finite check is for "inf" and "nan", which from_chars reads as numbers.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The first value of a property: an attribute name="value" or an element <name>value</name>.
std::optional<double> property(std::string_view packet, std::string_view name) {
    for (std::size_t at = packet.find(name); at != std::string_view::npos;
         at = packet.find(name, at + 1)) {
        if (at == 0) continue;
        std::size_t p = at + name.size();
        // A blank before the name marks an attribute. A longer name that merely starts with this
        // one fails at the "=" test, and the search goes on.
        if (is_blank(packet[at - 1])) {
            while (p < packet.size() && is_blank(packet[p]))
                ++p;
            if (p >= packet.size() || packet[p] != '=') continue;
            ++p;
            while (p < packet.size() && is_blank(packet[p]))
                ++p;
            if (p >= packet.size() || (packet[p] != '"' && packet[p] != '\'')) continue;
            const std::size_t end = packet.find(packet[p], p + 1);
            if (end == std::string_view::npos) continue;
            // The first well-formed match decides: when its value is no number the result is
            // empty, and later matches are not tried.
            return number_of(packet.substr(p + 1, end - p - 1));
        }
        // A closing tag has "/" before the name, so it does not match here.
        if (packet[at - 1] == '<' && p < packet.size() && packet[p] == '>') {
            const std::size_t end = packet.find('<', p + 1);
            if (end == std::string_view::npos) continue;
            return number_of(packet.substr(p + 1, end - p - 1));
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<flight_attitude> flight_attitude_in_xmp(std::string_view packet) {
    const auto yaw = property(packet, "drone-dji:FlightYawDegree");
    const auto pitch = property(packet, "drone-dji:FlightPitchDegree");
    const auto roll = property(packet, "drone-dji:FlightRollDegree");
    if (!yaw || !pitch || !roll || std::abs(*yaw) > 360 || std::abs(*pitch) > 180 ||
        std::abs(*roll) > 180)
        return std::nullopt;
    return flight_attitude{*yaw, *pitch, *roll};
}

std::optional<flight_attitude> read_flight_attitude(byte_source& file) {
    unsigned char start[2];
    if (!file.read_at(0, start) || start[0] != 0xff || start[1] != 0xd8) return std::nullopt;
    std::optional<flight_attitude> found;
    walk_jpeg_segments(file, [&](const jpeg_segment& segment) {
        // Four bytes of marker and length come before the body, so this size check also keeps the
        // subtraction below from going under zero.
        if (segment.marker != app1 || segment.size < 4 + xmp_name.size()) return true;
        std::string body(std::size_t(segment.size - 4), '\0');
        if (!file.read_at(segment.start + 4,
                          {reinterpret_cast<unsigned char*>(body.data()), body.size()}))
            return false;
        if (!std::string_view(body).starts_with(xmp_name)) return true;
        // Stays empty when an angle is missing, and the walk ends all the same.
        found = flight_attitude_in_xmp(std::string_view(body).substr(xmp_name.size()));
        return false; // the first XMP segment is the packet
    });
    return found;
}

std::optional<flight_attitude> read_photo_attitude(const std::filesystem::path& file) {
    file_source source(file);
    if (!source.problem().empty()) return std::nullopt;
    return read_flight_attitude(source);
}

std::optional<flight_attitude>
read_photo_attitude_from_bytes(std::span<const unsigned char> bytes) {
    span_source source(bytes);
    return read_flight_attitude(source);
}

} // namespace tessivane::metadata
