#include "geotagged_jpeg.hpp"

#include "byte_source.hpp"
#include "exif_gps_directory.hpp"
#include "jpeg_segments.hpp"
#include "mpf_entries.hpp"
#include "xmp_position.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tessivane::metadata {

namespace {

constexpr unsigned char app0 = 0xe0, app1 = 0xe1, app2 = 0xe2;
constexpr std::string_view exif_name("Exif\0\0", 6);
constexpr std::string_view mpf_name("MPF\0", 4);
constexpr std::string_view xmp_name("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view extended_xmp_name("http://ns.adobe.com/xmp/extension/\0", 35);
// A segment's length field counts itself: a body of at most 65533 bytes.
constexpr std::size_t longest_body = 65535 - 2;
// Heights in millimetres and errors must fit a rational's 32 bits.
constexpr double farthest_metres = 4.0e6;

std::string why_segments_do_not_read(const jpeg_walk_end& end) {
    using kind = jpeg_walk_end::kind;
    const std::string at = std::to_string(end.pos);
    switch (end.what) {
    case kind::file_ends:
        return "the file ends before its image data";
    case kind::unreadable:
        return "cannot be read at byte " + at;
    case kind::no_marker:
        return "no JPEG marker at byte " + at;
    case kind::header_cut:
        return "the file ends inside a JPEG segment header at byte " + at;
    case kind::bad_length:
        return "the JPEG segment at byte " + at + " has length " + std::to_string(end.length);
    case kind::too_many:
        return "more than " + std::to_string(most_jpeg_segments) + " JPEG segments";
    case kind::image_data:
    case kind::stopped:
        break;
    }
    return "its JPEG segments do not read";
}

// A whole APP1 segment around its body.
std::optional<std::string> app1_segment(std::string_view name, std::string_view body) {
    if (name.size() + body.size() > longest_body) return std::nullopt;
    const std::size_t length = 2 + name.size() + body.size();
    std::string out = "\xff\xe1";
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xff);
    out += name;
    out += body;
    return out;
}

std::string_view body_of(std::string_view file, const jpeg_segment& segment) {
    return file.substr(segment.start + 4, segment.size - 4);
}

bool body_starts_with(std::string_view file, const jpeg_segment& segment, std::string_view name,
                      unsigned char marker = app1) {
    return segment.marker == marker && segment.size >= 4 + name.size() &&
           body_of(file, segment).starts_with(name);
}

// Bytes of the photo, from and to, and what takes their place in the copy.
struct edit {
    std::size_t from, to;
    std::string bytes;
};

geotagged_photo refused(std::string why) {
    return {{}, std::move(why), {}};
}

} // namespace

std::optional<std::string> why_position_is_unfit(const geotag_position& p) {
    if (!std::isfinite(p.latitude) || std::fabs(p.latitude) > 90)
        return "the latitude is not a latitude";
    if (!std::isfinite(p.longitude) || std::fabs(p.longitude) > 180)
        return "the longitude is not a longitude";
    if (!std::isfinite(p.height) || std::fabs(p.height) >= farthest_metres)
        return "the height is out of range";
    for (const auto& sd : {p.sdn, p.sde, p.sdu})
        if (sd && (!std::isfinite(*sd) || *sd < 0 || *sd >= farthest_metres))
            return "a standard deviation is out of range";
    return std::nullopt;
}

geotagged_photo geotagged_jpeg(std::span<const unsigned char> jpeg,
                               const geotag_position& position) {
    if (const auto unfit = why_position_is_unfit(position)) return refused(*unfit);
    const std::string_view file(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    if (file.size() < 2 || file[0] != '\xff' || file[1] != '\xd8')
        return refused("not a JPEG file");

    span_source source(jpeg);
    std::vector<jpeg_segment> segments;
    const jpeg_walk_end end = walk_jpeg_segments(source, [&](const jpeg_segment& segment) {
        segments.push_back(segment);
        return true;
    });
    if (end.what != jpeg_walk_end::kind::image_data) return refused(why_segments_do_not_read(end));
    for (const jpeg_segment& segment : segments)
        if (segment.start + segment.size > file.size())
            return refused("the JPEG segment at byte " + std::to_string(segment.start) +
                           " runs past the end of the file");
    const jpeg_segment& scan = segments.back(); // the image data starts here
    if (file[scan.start + 1] != '\xda') return refused("the file has no image data");

    std::optional<std::size_t> exif, xmp, mpf;
    std::vector<std::string_view> extended_xmp;
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        if (!exif && body_starts_with(file, segments[i], exif_name)) exif = i;
        if (!xmp && body_starts_with(file, segments[i], xmp_name)) xmp = i;
        if (!mpf && body_starts_with(file, segments[i], mpf_name, app2)) mpf = i;
        if (body_starts_with(file, segments[i], extended_xmp_name))
            extended_xmp.push_back(body_of(file, segments[i]).substr(extended_xmp_name.size()));
    }

    std::string exif_segment;
    if (exif) {
        const tiff_with_gps tiff =
            add_gps_directory(body_of(file, segments[*exif]).substr(exif_name.size()), position);
        if (!tiff.problem.empty()) return refused(tiff.problem);
        const auto segment = app1_segment(exif_name, tiff.bytes);
        if (!segment)
            return refused("its Exif segment would pass 64 KiB with the GPS directory (" +
                           std::to_string(exif_name.size() + tiff.bytes.size() + 4) + " bytes)");
        exif_segment = *segment;
    } else {
        exif_segment = *app1_segment(exif_name, tiff_of_position(position));
    }
    std::string xmp_segment, note;
    if (xmp) {
        xmp_with_position written =
            write_position_into_xmp(body_of(file, segments[*xmp]).substr(xmp_name.size()), position,
                                    longest_body - xmp_name.size(), extended_xmp);
        if (!written.problem.empty()) return refused(written.problem);
        const auto segment = app1_segment(xmp_name, written.packet);
        if (!segment) return refused("its XMP segment would pass 64 KiB with the position");
        xmp_segment = *segment;
        note = std::move(written.note);
    } else if (has_accuracy(position)) {
        xmp_segment = *app1_segment(xmp_name, xmp_packet_of_accuracy(position));
    }

    // A new Exif segment goes after the APP0 segments at the start (JFIF, JFXX, Canon's CIFF),
    // as JFIF wants its segment first, else right after the start of the image; a new XMP
    // segment after the Exif one.
    std::size_t insert_after = 2;
    for (std::size_t i = 0; i + 1 < segments.size() && segments[i].marker == app0; ++i)
        insert_after = segments[i].start + segments[i].size;
    std::vector<edit> edits;
    if (!exif)
        edits.push_back({insert_after, insert_after, exif_segment + (xmp ? "" : xmp_segment)});
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        const auto from = static_cast<std::size_t>(segments[i].start);
        const auto to = static_cast<std::size_t>(segments[i].start + segments[i].size);
        if (i == exif) edits.push_back({from, to, exif_segment + (xmp ? "" : xmp_segment)});
        if (i == xmp) edits.push_back({from, to, xmp_segment});
    }

    // The other images of a multi-picture file lie after this one's end and move with its
    // growth; their offsets count from the MPF block, which moves with the growth before it.
    if (mpf) {
        const jpeg_segment& segment = segments[*mpf];
        std::int64_t growth = 0, growth_before = 0;
        for (const edit& e : edits) {
            const auto grew = std::int64_t(e.bytes.size()) - std::int64_t(e.to - e.from);
            growth += grew;
            if (e.from <= segment.start) growth_before += grew;
        }
        const auto at = static_cast<std::size_t>(segment.start + 4 + mpf_name.size());
        const mpf_with_entries moved = move_mpf_entries(
            file.substr(at, static_cast<std::size_t>(segment.start + segment.size) - at),
            growth - growth_before, growth);
        if (moved.problem.empty())
            edits.push_back({at, at + moved.bytes.size(), moved.bytes});
        else if (growth != growth_before)
            return refused(moved.problem);
        std::sort(edits.begin(), edits.end(),
                  [](const edit& a, const edit& b) { return a.from < b.from; });
    }

    std::string out;
    out.reserve(file.size() + exif_segment.size() + xmp_segment.size());
    std::size_t from = 0;
    for (const edit& e : edits) {
        out.append(file.substr(from, e.from - from));
        out += e.bytes;
        from = e.to;
    }
    out.append(file.substr(from));
    return {std::move(out), {}, std::move(note)};
}

} // namespace tessivane::metadata
