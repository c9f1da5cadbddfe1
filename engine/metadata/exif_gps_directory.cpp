#include "exif_gps_directory.hpp"

#include "record_time.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace tessivane::metadata {

namespace {

constexpr std::uint16_t gps_pointer_tag = 0x8825;
constexpr std::size_t entry_size = 12;
constexpr std::uint16_t type_byte = 1, type_ascii = 2, type_long = 4, type_rational = 5,
                        type_ifd = 13;
// Seconds of arc in millionths: 1e-6" is 3e-5 m (0.03 mm) on the ground, far below a millimetre.
constexpr std::int64_t second_parts = 1000000;

// Numbers in a TIFF structure's byte order.
struct byte_order {
    bool big_endian = false;

    std::uint16_t u16(std::string_view bytes, std::size_t at) const {
        const auto b = [&](std::size_t i) { return std::uint16_t(std::uint8_t(bytes[at + i])); };
        return big_endian ? std::uint16_t(b(0) << 8 | b(1)) : std::uint16_t(b(1) << 8 | b(0));
    }
    std::uint32_t u32(std::string_view bytes, std::size_t at) const {
        const auto b = [&](std::size_t i) { return std::uint32_t(std::uint8_t(bytes[at + i])); };
        return big_endian ? b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3)
                          : b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
    }
    std::string of16(std::uint16_t v) const {
        const char hi = char(v >> 8), lo = char(v & 0xff);
        return big_endian ? std::string{hi, lo} : std::string{lo, hi};
    }
    std::string of32(std::uint32_t v) const {
        return big_endian ? of16(std::uint16_t(v >> 16)) + of16(std::uint16_t(v & 0xffff))
                          : of16(std::uint16_t(v & 0xffff)) + of16(std::uint16_t(v >> 16));
    }
};

// An IFD entry as 12 bytes in the structure's order, with its value (or where it lies) last.
struct entry_bytes {
    std::uint16_t tag;
    std::string bytes;           // all 12
    std::string long_value = {}; // a value of more than four bytes, placed after the IFD
};

entry_bytes make_entry(const byte_order& order, std::uint16_t tag, std::uint16_t type,
                       std::uint32_t count, std::string value) {
    entry_bytes e{tag, order.of16(tag) + order.of16(type) + order.of32(count)};
    if (value.size() <= 4) {
        value.resize(4, '\0');
        e.bytes += value;
    } else {
        e.bytes += std::string(4, '\0'); // the offset, set when the IFD is laid out
        e.long_value = std::move(value);
    }
    return e;
}

std::string rationals(const byte_order& order, std::initializer_list<std::uint32_t> parts) {
    std::string out;
    for (auto it = parts.begin(); it != parts.end(); ++it)
        out += order.of32(*it);
    return out;
}

// Degrees, minutes and seconds (in millionths) of an angle's size.
std::string dms_rationals(const byte_order& order, double degrees) {
    const auto total =
        static_cast<std::int64_t>(std::llround(std::fabs(degrees) * 3600.0 * double(second_parts)));
    const auto whole = static_cast<std::uint32_t>(total / (3600 * second_parts));
    const auto minutes = static_cast<std::uint32_t>(total / (60 * second_parts) % 60);
    const auto seconds = static_cast<std::uint32_t>(total % (60 * second_parts));
    return rationals(order, {whole, 1, minutes, 1, seconds, std::uint32_t(second_parts)});
}

std::uint32_t millimetres(double metres) {
    return static_cast<std::uint32_t>(std::llround(std::fabs(metres) * 1000.0));
}

constexpr std::uint16_t type_short = 3;

// The tags this writer sets or leaves out: an earlier directory's entries of these describe the
// camera's own fix and go. Those of the shot itself (speed, track, image direction, destination,
// area) stay.
constexpr std::uint16_t written_tags[] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, // version, latitude, longitude, altitude
    0x07, 0x1d,                               // time and date
    0x08, 0x09, 0x0a, 0x0b, 0x1e,             // satellites, status, measure mode, DOP, differential
    0x12, 0x1b, 0x1f,                         // datum, processing method, positioning error
};

// GPSTimeStamp and GPSDateStamp: the exposure's time and date in UTC.
std::pair<std::string, std::string> utc_stamps(const byte_order& order, date_time gps) {
    using namespace std::chrono;
    const date_time utc = from_gps_time(gps, record_time{record_time::scale::utc});
    const auto day = floor<days>(utc);
    const hh_mm_ss clock(utc - day);
    // The seconds to the microsecond, over the smallest of 1, 1000 and 1000000 that holds them.
    auto seconds = static_cast<std::uint32_t>((clock.seconds() + clock.subseconds()).count());
    std::uint32_t parts = 1000000;
    while (parts > 1 && seconds % 1000 == 0) {
        seconds /= 1000;
        parts /= 1000;
    }
    const year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d:%02u:%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()));
    return {rationals(order, {std::uint32_t(clock.hours().count()), 1,
                              std::uint32_t(clock.minutes().count()), 1, seconds, parts}),
            std::string(text, 11)};
}

std::vector<entry_bytes> position_entries(const byte_order& order, const geotag_position& p) {
    std::vector<entry_bytes> entries;
    entries.push_back(make_entry(order, 0x00, type_byte, 4, std::string("\x02\x03\x00\x00", 4)));
    entries.push_back(make_entry(order, 0x01, type_ascii, 2, p.latitude < 0 ? "S" : "N"));
    entries.push_back(make_entry(order, 0x02, type_rational, 3, dms_rationals(order, p.latitude)));
    entries.push_back(make_entry(order, 0x03, type_ascii, 2, p.longitude < 0 ? "W" : "E"));
    entries.push_back(make_entry(order, 0x04, type_rational, 3, dms_rationals(order, p.longitude)));
    const std::uint32_t height_mm = millimetres(p.height);
    // 1 below sea level; for this writer the ellipsoid is that level.
    entries.push_back(make_entry(order, 0x05, type_byte, 1,
                                 std::string(1, p.height < 0 && height_mm > 0 ? '\x01' : '\0')));
    entries.push_back(
        make_entry(order, 0x06, type_rational, 1, rationals(order, {height_mm, 1000})));
    entries.push_back(make_entry(order, 0x12, type_ascii, 7, std::string("WGS-84\0", 7)));
    if (p.sdn && p.sde) {
        const double error = std::hypot(*p.sdn, *p.sde);
        entries.push_back(make_entry(order, 0x1f, type_rational, 1,
                                     rationals(order, {millimetres(error), 1000})));
    }
    if (p.gps_time) {
        auto [time, date] = utc_stamps(order, *p.gps_time);
        entries.push_back(make_entry(order, 0x07, type_rational, 3, std::move(time)));
        entries.push_back(make_entry(order, 0x1d, type_ascii, 11, std::move(date)));
    }
    if (p.satellites > 0) {
        const std::string count = std::to_string(p.satellites);
        entries.push_back(make_entry(order, 0x08, type_ascii,
                                     static_cast<std::uint32_t>(count.size() + 1), count + '\0'));
    }
    entries.push_back(make_entry(order, 0x09, type_ascii, 2, "A"));
    // Every solution of a positioning result is three-dimensional: the height is solved with it.
    if (p.quality > 0) entries.push_back(make_entry(order, 0x0a, type_ascii, 2, "3"));
    // Fix, float, SBAS and DGPS solutions have differential corrections; for the others the tag is
    // left out rather than claim anything about corrections.
    if (p.quality >= 1 && p.quality <= 4)
        entries.push_back(make_entry(order, 0x1e, type_short, 1, order.of16(1)));
    return entries;
}

// An IFD laid out at offset: count, entries in tag order, next-IFD link, then the long values.
std::string lay_out_ifd(const byte_order& order, std::vector<entry_bytes> entries,
                        std::uint32_t offset, std::uint32_t next_ifd) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const entry_bytes& a, const entry_bytes& b) { return a.tag < b.tag; });
    std::string ifd = order.of16(static_cast<std::uint16_t>(entries.size()));
    std::string values;
    const std::size_t values_at = offset + 2 + entries.size() * entry_size + 4;
    for (entry_bytes& e : entries) {
        if (!e.long_value.empty()) {
            e.bytes.replace(8, 4,
                            order.of32(static_cast<std::uint32_t>(values_at + values.size())));
            values += e.long_value;
            if (values.size() % 2) values += '\0'; // values start on a word
        }
        ifd += e.bytes;
    }
    return ifd + order.of32(next_ifd) + values;
}

} // namespace

tiff_with_gps add_gps_directory(std::string_view tiff, const geotag_position& position) {
    tiff_with_gps result;
    const auto refuse = [&](std::string why) {
        result.problem = std::move(why);
        return result;
    };
    if (tiff.size() < 8) return refuse("the Exif block is too short for a TIFF header");
    byte_order order;
    if (tiff.substr(0, 2) == "MM")
        order.big_endian = true;
    else if (tiff.substr(0, 2) != "II")
        return refuse("the Exif block has no TIFF byte order mark");
    if (order.u16(tiff, 2) != 42) return refuse("the Exif block is no TIFF structure");
    const std::uint64_t ifd0 = order.u32(tiff, 4);
    if (ifd0 < 8 || ifd0 + 2 > tiff.size()) return refuse("IFD0 lies outside the Exif block");
    const std::size_t count = order.u16(tiff, ifd0);
    if (ifd0 + 2 + count * entry_size + 4 > tiff.size())
        return refuse("IFD0 runs past the end of the Exif block");

    // Where IFD0's GPS pointer is, and the earlier GPS directory's entries to keep.
    std::optional<std::size_t> pointer_at;
    std::vector<entry_bytes> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = ifd0 + 2 + i * entry_size;
        if (order.u16(tiff, at) != gps_pointer_tag) continue;
        const std::uint16_t type = order.u16(tiff, at + 2);
        const std::uint32_t pointers = order.u32(tiff, at + 4);
        if ((type != type_long && type != type_ifd) || pointers > 1)
            return refuse("IFD0's GPS pointer is not an offset");
        if (pointer_at) return refuse("IFD0 has two GPS pointers");
        pointer_at = at;
        // An empty pointer (count 0) or one to nothing is replaced.
        if (pointers == 0) continue;
        const std::uint64_t old = order.u32(tiff, at + 8);
        if (old < 8 || old + 2 > tiff.size()) continue;
        const std::size_t old_count = order.u16(tiff, old);
        if (old + 2 + old_count * entry_size > tiff.size())
            return refuse("the GPS directory runs past the end of the Exif block");
        for (std::size_t k = 0; k < old_count; ++k) {
            const std::string_view e = tiff.substr(old + 2 + k * entry_size, entry_size);
            const std::uint16_t tag = order.u16(e, 0);
            if (std::find(std::begin(written_tags), std::end(written_tags), tag) ==
                std::end(written_tags))
                entries.push_back({tag, std::string(e)});
        }
    }
    for (entry_bytes& e : position_entries(order, position))
        entries.push_back(std::move(e));

    std::string out(tiff);
    if (out.size() % 2) out += '\0'; // an IFD starts on a word
    if (out.size() > 0xfff00000u) return refuse("the Exif block is too large");
    if (pointer_at) {
        const auto gps_at = static_cast<std::uint32_t>(out.size());
        out.replace(*pointer_at + 4, 8, order.of32(1) + order.of32(gps_at));
        out += lay_out_ifd(order, std::move(entries), gps_at, 0);
    } else {
        // IFD0 cannot grow where it is: a copy with the pointer goes to the end instead, before
        // the GPS directory, so that readers that size IFD1 by the bytes after IFD0 find it whole.
        std::vector<entry_bytes> first;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view e = tiff.substr(ifd0 + 2 + i * entry_size, entry_size);
            first.push_back({order.u16(e, 0), std::string(e)});
        }
        const auto copy_at = static_cast<std::uint32_t>(out.size());
        const auto gps_at = static_cast<std::uint32_t>(copy_at + 2 + (count + 1) * entry_size + 4);
        first.push_back(make_entry(order, gps_pointer_tag, type_long, 1, order.of32(gps_at)));
        const std::uint32_t next = order.u32(tiff, ifd0 + 2 + count * entry_size);
        out += lay_out_ifd(order, std::move(first), copy_at, next);
        out += lay_out_ifd(order, std::move(entries), gps_at, 0);
        out.replace(4, 4, order.of32(copy_at));
    }
    result.bytes = std::move(out);
    return result;
}

std::string tiff_of_position(const geotag_position& position) {
    const byte_order order;
    std::string out = "II" + order.of16(42) + order.of32(8);
    // IFD0 with the GPS pointer alone: 2 + 12 + 4 bytes, the GPS directory after it.
    const std::uint32_t gps_at = 8 + 2 + entry_size + 4;
    out += lay_out_ifd(
        order, {make_entry(order, gps_pointer_tag, type_long, 1, order.of32(gps_at))}, 8, 0);
    out += lay_out_ifd(order, position_entries(order, position), gps_at, 0);
    return out;
}

} // namespace tessivane::metadata
