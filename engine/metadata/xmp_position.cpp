#include "xmp_position.hpp"

#include "xmp_fields.hpp"
#include "xmp_properties.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace tessivane::metadata {

namespace {

namespace ns = xmp_namespace;

// A packet's name for a property in a reason: its qualified name, cut short when long.
std::string name_in_reason(std::string_view qualified) {
    return std::string(qualified.substr(0, 80)) + (qualified.size() > 80 ? "..." : "");
}

// Reads the packet written back as a reader would: every field the writer knows holds what the
// position gives it; the reason when one does not.
std::string why_written_packet_is_wrong(std::string_view packet, const geotag_position& p) {
    const xmp_reading reading = read_xmp_properties(packet);
    if (!reading.problem.empty()) return "its XMP would not read as XML: " + reading.problem;
    bool altitude = false, altitude_ref = false;
    for (const xmp_property& property : reading.properties) {
        const field* f = field_of(property);
        if (!f) continue;
        altitude = altitude || f->kind == field_kind::exif_altitude;
        altitude_ref = altitude_ref || f->kind == field_kind::exif_altitude_ref;
        const std::string_view text =
            property.value ? packet.substr(property.value->first,
                                           property.value->second - property.value->first)
                           : std::string_view();
        if (property.value && holds(f->kind, text, p)) continue;
        return "its XMP field " + name_in_reason(property.qualified) +
               (is_position(f->kind) ? " would not hold the new position"
                                     : " would keep a value of the old position");
    }
    if (altitude && !altitude_ref)
        return "its XMP would hold exif:GPSAltitude without exif:GPSAltitudeRef";
    return {};
}

// The bytes of a packet's Extended XMP in one piece (the parts of the segments of that GUID put
// in order), or nothing when they do not make it up whole.
std::optional<std::string> extension_of(std::string_view guid,
                                        const std::vector<std::string_view>& parts) {
    struct part {
        std::uint32_t full = 0, offset = 0;
        std::string_view bytes;
    };
    const auto u32 = [](std::string_view b, std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(b[at + i]);
        return value;
    };
    std::vector<part> mine;
    for (const std::string_view body : parts)
        if (body.size() >= 40 && body.substr(0, 32) == guid)
            mine.push_back({u32(body, 32), u32(body, 36), body.substr(40)});
    if (mine.empty()) return std::nullopt;
    std::sort(mine.begin(), mine.end(),
              [](const part& a, const part& b) { return a.offset < b.offset; });
    std::uint64_t covered = 0;
    for (const part& each : mine) {
        if (each.full != mine.front().full || each.offset != covered) return std::nullopt;
        covered += each.bytes.size();
    }
    if (covered != mine.front().full) return std::nullopt;
    std::string whole;
    whole.reserve(static_cast<std::size_t>(covered));
    for (const part& each : mine)
        whole.append(each.bytes);
    return whole;
}

// Why a packet's Extended XMP keeps it from taking the position: the extension may hold fields
// of the position, which cannot be rewritten in place; empty when the packet has none, or when
// the whole extension is there and holds none of the fields the writer knows.
std::string why_extension_is_unsafe(std::string_view packet, const xmp_reading& reading,
                                    const std::vector<std::string_view>& extension) {
    for (const xmp_property& property : reading.properties) {
        if (property.uri != ns::note || property.name != "HasExtendedXMP") continue;
        if (!property.value)
            return "its XMP names Extended XMP in a form this cannot read; a position there "
                   "could not be rewritten";
        const std::string_view guid = trimmed(
            packet.substr(property.value->first, property.value->second - property.value->first));
        const auto whole = extension_of(guid, extension);
        if (!whole)
            return "its XMP goes on in Extended XMP that is not all in the file; a position "
                   "there could not be rewritten";
        const xmp_reading more = read_xmp_properties(*whole);
        if (!more.problem.empty())
            return "its Extended XMP does not read as XML (" + more.problem +
                   "); a position there could not be rewritten";
        for (const xmp_property& inside : more.properties)
            if (field_of(inside))
                return "its Extended XMP holds " + name_in_reason(inside.qualified) +
                       ", which cannot be rewritten in place";
    }
    return {};
}

// A change to the packet: the bytes from begin to end become text.
struct replacement {
    std::size_t begin = 0, end = 0;
    std::string text;
};

// The line end after the content at the start of the padding, kept whole: CR LF, LF or CR.
std::size_t line_end_at(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) == "\r\n") return 2;
    return at < text.size() && (text[at] == '\n' || text[at] == '\r') ? 1 : 0;
}

// Takes in the packet's padding (the blanks before its closing processing instruction, after
// the line end or blank after the content) as much of the change in length as it can: blanks
// go or come first, then whole line ends but the last; a CR LF stays whole.
void keep_length(std::string& packet, std::size_t old_size) {
    const std::size_t end = packet.rfind("<?xpacket end=");
    if (end == std::string::npos) return;
    std::size_t padding = end;
    while (padding > 0 && is_blank(packet[padding - 1]))
        --padding;
    if (padding == end) return;
    const std::size_t kept = padding + std::max<std::size_t>(1, line_end_at(packet, padding));
    if (packet.size() < old_size) {
        packet.insert(kept, old_size - packet.size(), ' ');
        return;
    }
    std::size_t excess = packet.size() - old_size;
    if (excess == 0 || kept >= end) return;
    std::string rest = packet.substr(kept, end - kept);
    for (std::size_t i = 0; i < rest.size() && excess > 0;) {
        if (rest[i] == ' ' || rest[i] == '\t') {
            rest.erase(i, 1);
            --excess;
        } else {
            ++i;
        }
    }
    for (std::size_t i = 0; i < rest.size() && excess > 0;) {
        const std::size_t line_end = line_end_at(rest, i);
        if (line_end == 0) {
            ++i;
        } else if (i + line_end < rest.size() && line_end <= excess) {
            rest.erase(i, line_end);
            excess -= line_end;
        } else {
            break;
        }
    }
    packet.replace(kept, end - kept, rest);
}

// The text from begin to end of a property of the packet.
std::string_view text_of(std::string_view packet, std::size_t begin, std::size_t end) {
    return packet.substr(begin, end - begin);
}

} // namespace

bool has_accuracy(const geotag_position& position) {
    return horizontal_error(position) || position.sdu;
}

xmp_with_position write_position_into_xmp(std::string_view packet, const geotag_position& p,
                                          std::size_t longest_packet,
                                          const std::vector<std::string_view>& extension) {
    const xmp_reading reading = read_xmp_properties(packet);
    if (!reading.problem.empty())
        return {{}, "its XMP does not read as XML: " + reading.problem, {}};
    if (std::string why = why_extension_is_unsafe(packet, reading, extension); !why.empty())
        return {{}, std::move(why), {}};

    std::vector<replacement> changes;
    bool holds_position = false, has_altitude_ref = false;
    const xmp_property* altitude = nullptr;
    bool camera_xy = false, camera_z = false;
    for (const xmp_property& property : reading.properties) {
        const field* f = field_of(property);
        if (!f) continue;
        holds_position = holds_position || is_position(f->kind);
        has_altitude_ref = has_altitude_ref || f->kind == field_kind::exif_altitude_ref;
        camera_xy = camera_xy || f->kind == field_kind::xy_accuracy;
        camera_z = camera_z || f->kind == field_kind::z_accuracy;
        if (f->kind == field_kind::exif_altitude && !altitude) altitude = &property;
        const std::string_view old =
            property.value ? text_of(packet, property.value->first, property.value->second)
                           : std::string_view();
        const std::optional<std::string> text = new_text(f->kind, old, p);
        if (!text)
            changes.push_back({property.blanks, property.end, {}}); // dropped, with its blanks
        else if (property.value)
            changes.push_back({property.value->first, property.value->second, *text});
        // Else a value in a form that is not rewritten: the reading back names it.
    }
    // The height's size wants its Ref, beside it in its form.
    if (altitude && !has_altitude_ref && altitude->value) {
        const std::string ref_name = std::string(altitude->qualified.substr(
                                         0, altitude->qualified.size() - altitude->name.size())) +
                                     "GPSAltitudeRef";
        const std::string ref = p.height < 0 ? "1" : "0";
        std::string text(text_of(packet, altitude->blanks, altitude->begin));
        if (text.empty()) text = " ";
        text += altitude->attribute ? ref_name + "=\"" + ref + "\""
                                    : "<" + ref_name + ">" + ref + "</" + ref_name + ">";
        changes.push_back({altitude->end, altitude->end, std::move(text)});
    }

    // Where the packet holds no position, Pix4D's accuracies, added to its first description.
    std::string added, added_names, note;
    if (!holds_position && has_accuracy(p)) {
        const auto xy = horizontal_error(p);
        if (xy && !camera_xy) {
            added += " Camera:GPSXYAccuracy=\"" + decimal_like("", *xy, 4) + "\"";
            added_names = "Camera:GPSXYAccuracy";
        }
        if (p.sdu && !camera_z) {
            added += " Camera:GPSZAccuracy=\"" + decimal_like("", *p.sdu, 4) + "\"";
            added_names += std::string(added_names.empty() ? "" : " and ") + "Camera:GPSZAccuracy";
        }
    }
    std::optional<replacement> addition;
    if (!added.empty()) {
        const auto description = std::find_if(
            reading.properties.begin(), reading.properties.end(), [](const xmp_property& e) {
                return !e.attribute && e.uri == ns::rdf && e.name == "Description";
            });
        if (description == reading.properties.end())
            return {{}, "its XMP has no rdf:Description to take the accuracy", {}};
        // Its own declaration of the prefix Camera, if any.
        std::optional<std::string_view> declared;
        for (const xmp_property& a : reading.properties)
            if (a.attribute && a.element == description->begin && a.uri == ns::xmlns &&
                a.name == "Camera" && a.value)
                declared = text_of(packet, a.value->first, a.value->second);
        const std::size_t at = description->begin + 1 + description->qualified.size();
        if (!declared)
            addition =
                replacement{at, at, " xmlns:Camera=\"" + std::string(ns::camera) + "\"" + added};
        else if (*declared == ns::camera)
            addition = replacement{at, at, added};
        else
            note = "its XMP binds the prefix Camera to another namespace: copied without " +
                   added_names;
    }

    const auto written = [&](bool with_addition) -> std::optional<std::string> {
        std::vector<replacement> all = changes;
        if (with_addition && addition) all.push_back(*addition);
        std::sort(all.begin(), all.end(), [](const replacement& a, const replacement& b) {
            return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
        });
        std::string out;
        std::size_t from = 0;
        for (const replacement& change : all) {
            if (change.begin < from) return std::nullopt;
            out.append(packet.substr(from, change.begin - from));
            out += change.text;
            from = change.end;
        }
        out.append(packet.substr(from));
        keep_length(out, packet.size());
        return out;
    };
    std::optional<std::string> out = written(true);
    if (!out) return {{}, "its XMP names a position field twice over", {}};
    if (addition && out->size() > longest_packet) {
        // The accuracies are not needed for the position.
        out = written(false);
        note = "its XMP has no room for Pix4D's " + added_names + ": copied without them";
    }
    if (std::string why = why_written_packet_is_wrong(*out, p); !why.empty())
        return {{}, std::move(why), {}};
    return {std::move(*out), {}, std::move(note)};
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
           std::string(ns::camera) + "\"" + properties +
           "/>\n"
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>";
}

} // namespace tessivane::metadata
