#include "xmp_position.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace tessivane::metadata {

namespace {

constexpr std::string_view camera_namespace = "http://pix4d.com/camera/1.0/";

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where a property's value text lies: as an attribute name="value", or an element
// <name>value</name>.
struct value_place {
    std::size_t begin = 0, end = 0;
};

std::vector<value_place> places_of(std::string_view packet, std::string_view name) {
    std::vector<value_place> places;
    std::string open = "<", close = "</";
    open.append(name).push_back('>');
    close.append(name).push_back('>');
    for (std::size_t at = packet.find(name); at != std::string_view::npos;
         at = packet.find(name, at + 1)) {
        const std::size_t after = at + name.size();
        if (at > 0 && is_blank(packet[at - 1])) {
            // An attribute: blanks, "=", blanks, a quote.
            std::size_t p = after;
            while (p < packet.size() && is_blank(packet[p]))
                ++p;
            if (p >= packet.size() || packet[p] != '=') continue;
            ++p;
            while (p < packet.size() && is_blank(packet[p]))
                ++p;
            if (p >= packet.size() || (packet[p] != '"' && packet[p] != '\'')) continue;
            const std::size_t end = packet.find(packet[p], p + 1);
            if (end == std::string_view::npos) continue;
            places.push_back({p + 1, end});
        } else if (at > 0 && packet.compare(at - 1, open.size(), open) == 0) {
            const std::size_t end = packet.find(close, after + 1);
            if (end == std::string_view::npos) continue;
            places.push_back({after + 1, end});
        }
    }
    return places;
}

// Digits after the decimal point in a number's text.
int decimals_of(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return 0;
    int n = 0;
    for (std::size_t i = dot + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ++n;
    return n;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// A decimal in the form of the text it replaces: a "+" where that had one, at least as many
// decimals as it had and at least the given ones.
std::string decimal_like(std::string_view old, double value, int least_decimals) {
    const std::string was = trimmed(old);
    const int decimals = std::max(decimals_of(was), least_decimals);
    char text[64];
    std::snprintf(text, sizeof text, was.starts_with('+') ? "%+.*f" : "%.*f", decimals, value);
    return text;
}

std::string rational_text(double value) {
    return std::to_string(std::llround(value * 1000.0)) + "/1000";
}

// The XMP GPSCoordinate form: degrees, decimal minutes and the hemisphere, "40,42.6201000000N".
std::string coordinate_text(double degrees, char positive, char negative) {
    const auto minutes_total = static_cast<long long>(std::llround(std::fabs(degrees) * 60e10));
    const long long whole = minutes_total / (60 * 10000000000LL);
    const long long rest = minutes_total % (60 * 10000000000LL);
    char text[64];
    std::snprintf(text, sizeof text, "%lld,%lld.%010lld%c", whole, rest / 10000000000LL,
                  rest % 10000000000LL, degrees < 0 ? negative : positive);
    return text;
}

struct replacement {
    value_place place;
    std::string text;
};

std::optional<double> horizontal_error(const geotag_position& p) {
    if (!p.sdn || !p.sde) return std::nullopt;
    return std::hypot(*p.sdn, *p.sde);
}

// Takes in the packet's padding (the blanks before its closing processing instruction, after
// their first, the line end after the content) as much of the change in length as it can.
void keep_length(std::string& packet, std::size_t old_size) {
    const std::size_t end = packet.rfind("<?xpacket end=");
    if (end == std::string::npos) return;
    std::size_t padding = end;
    while (padding > 0 && is_blank(packet[padding - 1]))
        --padding;
    if (padding == end) return;
    if (packet.size() > old_size) {
        const std::size_t take = std::min(end - padding - 1, packet.size() - old_size);
        packet.erase(padding + 1, take);
    } else if (packet.size() < old_size) {
        packet.insert(padding + 1, old_size - packet.size(), ' ');
    }
}

} // namespace

bool has_accuracy(const geotag_position& position) {
    return horizontal_error(position) || position.sdu;
}

xmp_with_position write_position_into_xmp(std::string_view packet, const geotag_position& p) {
    std::vector<replacement> changes;
    bool holds_position = false;
    const auto each = [&](std::string_view name, auto text_for, bool is_position) {
        for (const value_place& place : places_of(packet, name)) {
            changes.push_back(
                {place, text_for(packet.substr(place.begin, place.end - place.begin))});
            holds_position = holds_position || is_position;
        }
    };
    const auto decimal = [](double value, int least) {
        return [=](std::string_view old) { return decimal_like(old, value, least); };
    };
    for (const std::string_view prefix : {"drone-dji:", "drone-skydio:"}) {
        const std::string p_ = std::string(prefix);
        each(p_ + (prefix == "drone-dji:" ? "GpsLatitude" : "Latitude"), decimal(p.latitude, 10),
             true);
        each(p_ + (prefix == "drone-dji:" ? "GpsLongitude" : "Longitude"), decimal(p.longitude, 10),
             true);
        each(p_ + "AbsoluteAltitude", decimal(p.height, 4), true);
    }
    each("drone-dji:GpsLongtitude", decimal(p.longitude, 10), true); // as some firmware spells it
    if (p.sdn) each("drone-dji:RtkStdLat", decimal(*p.sdn, 5), false);
    if (p.sde) each("drone-dji:RtkStdLon", decimal(*p.sde, 5), false);
    if (p.sdu) each("drone-dji:RtkStdHgt", decimal(*p.sdu, 5), false);
    each(
        "exif:GPSLatitude", [&](std::string_view) { return coordinate_text(p.latitude, 'N', 'S'); },
        true);
    each(
        "exif:GPSLongitude",
        [&](std::string_view) { return coordinate_text(p.longitude, 'E', 'W'); }, true);
    each(
        "exif:GPSAltitude", [&](std::string_view) { return rational_text(std::fabs(p.height)); },
        true);
    each(
        "exif:GPSAltitudeRef",
        [&](std::string_view) { return std::string(p.height < 0 ? "1" : "0"); }, true);
    if (const auto error = horizontal_error(p))
        each(
            "exifEX:GPSHPositioningError",
            [&](std::string_view old) {
                return old.find('/') != std::string_view::npos ? rational_text(*error)
                                                               : decimal_like(old, *error, 3);
            },
            false);

    std::string out;
    if (!holds_position && has_accuracy(p)) {
        const auto xy = horizontal_error(p);
        const auto camera_places = [&](std::string_view name) { return places_of(packet, name); };
        const auto xy_places = camera_places("Camera:GPSXYAccuracy");
        const auto z_places = camera_places("Camera:GPSZAccuracy");
        if (xy)
            for (const value_place& place : xy_places)
                changes.push_back({place, decimal_like("", *xy, 4)});
        if (p.sdu)
            for (const value_place& place : z_places)
                changes.push_back({place, decimal_like("", *p.sdu, 4)});
        std::string added;
        if (xy_places.empty() && xy)
            added += " Camera:GPSXYAccuracy=\"" + decimal_like("", *xy, 4) + "\"";
        if (z_places.empty() && p.sdu)
            added += " Camera:GPSZAccuracy=\"" + decimal_like("", *p.sdu, 4) + "\"";
        if (!added.empty()) {
            const std::size_t description = packet.find("<rdf:Description");
            if (description == std::string_view::npos)
                return {{}, "its XMP has no rdf:Description to take the accuracy"};
            if (packet.find("xmlns:Camera=") == std::string_view::npos)
                added = " xmlns:Camera=\"" + std::string(camera_namespace) + "\"" + added;
            const std::size_t at = description + std::string_view("<rdf:Description").size();
            changes.push_back({{at, at}, added});
        }
    }
    std::sort(changes.begin(), changes.end(), [](const replacement& a, const replacement& b) {
        return a.place.begin < b.place.begin;
    });
    std::size_t from = 0;
    for (const replacement& change : changes) {
        if (change.place.begin < from) return {{}, "its XMP names a position field twice over"};
        out.append(packet.substr(from, change.place.begin - from));
        out += change.text;
        from = change.place.end;
    }
    out.append(packet.substr(from));
    keep_length(out, packet.size());
    return {std::move(out), {}};
}

std::string xmp_packet_of_accuracy(const geotag_position& p) {
    std::string properties;
    if (const auto xy = horizontal_error(p))
        properties += " Camera:GPSXYAccuracy=\"" + decimal_like("", *xy, 4) + "\"";
    if (p.sdu) properties += " Camera:GPSZAccuracy=\"" + decimal_like("", *p.sdu, 4) + "\"";
    return "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\" xmlns:Camera=\"" +
           std::string(camera_namespace) + "\"" + properties +
           "/>\n"
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>";
}

} // namespace tessivane::metadata
