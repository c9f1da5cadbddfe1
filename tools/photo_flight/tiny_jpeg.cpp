/*
 * Builds a small baseline JPEG of the ground around a photo's place, with its Exif data, byte by
 * byte. The picture is a grid of 8 by 8 pixel blocks of one colour each, so a block needs only its
 * DC value and an end-of-block bit. Colours come from a hash of the ground cell, so photos that
 * overlap show the same fields. The Huffman lengths, quantizer and component layout in the headers
 * must agree with what the scan writer assumes; a change to one needs a change to the other.
 */
#include "tiny_jpeg.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace photo_flight {

namespace {

using namespace std::chrono;

constexpr int blocks_wide = 8;
constexpr int blocks_high = 6;
constexpr long long cell = 50000; // a block shows 5 m of ground, in 0.1 mm

// The ground: fields of a few crops, a road every 120 m eastward, each 5 m cell a little
// brighter or darker than its field.
std::array<int, 3> ground_colour(long long east_cell, long long north_cell) {
    static constexpr int crops[5][3] = {
        {86, 128, 58}, {124, 150, 70}, {190, 170, 96}, {122, 96, 66}, {70, 110, 60}};
    // Unsigned arithmetic wraps, so negative cells hash too; the shift leaves the top 24 bits.
    const auto hash = [](long long a, long long b) {
        std::uint64_t z =
            std::uint64_t(a) * 0x9e3779b97f4a7c15ULL ^ std::uint64_t(b) * 0xc2b2ae3d27d4eb4fULL;
        z ^= z >> 29;
        return z * 0xbf58476d1ce4e5b9ULL >> 40;
    };
    // Rounds down for negative cells too: -1 / 6 is 0 but gives -1 here, so the fields on both
    // sides of home stay apart. b must be positive.
    const auto floor_div = [](long long a, long long b) { return a / b - (a % b < 0); };
    // The second modulo brings negative cells into 0 to 23: -1 becomes 23 and -24 becomes 0.
    if (((east_cell % 24) + 24) % 24 == 0) return {150, 148, 144};
    const int* crop = crops[hash(floor_div(east_cell, 6), floor_div(north_cell, 9)) % 5];
    const int shade = int(hash(east_cell, north_cell) % 13) - 6;
    return {crop[0] + shade, crop[1] + shade, crop[2] + shade};
}

class bit_writer {
  public:
    void put(unsigned bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = (byte_ << 1) | ((bits >> i) & 1);
            if (++filled_ == 8) flush();
        }
    }
    // Pads the last byte with ones, as the standard asks.
    std::string finish() {
        while (filled_ != 0)
            put(1, 1);
        return std::move(bytes_);
    }

  private:
    void flush() {
        bytes_ += char(byte_);
        // A 0xff in the scan would read as the start of a marker, so a zero byte follows it.
        if (byte_ == 0xff) bytes_ += '\0';
        byte_ = 0;
        filled_ = 0;
    }
    std::string bytes_;
    unsigned byte_ = 0;
    int filled_ = 0;
};

// The DC table of the standard's Annex K: code lengths of categories 0 to 11.
constexpr std::array<std::uint8_t, 16> dc_counts{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
// The AC table holds only the end of block, a 1-bit code, since every block is flat.
constexpr std::array<std::uint8_t, 16> ac_counts{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

std::string big_endian_16(std::size_t value) {
    return {char(value >> 8), char(value & 0xff)};
}

// The length counts its own two bytes but not the marker: the 65-byte quantizer table gets 67. The
// body may hold at most 65533 bytes.
std::string segment(unsigned char marker, const std::string& body) {
    return std::string{char(0xff), char(marker)} + big_endian_16(body.size() + 2) + body;
}

// The symbols are 0, 1, 2 and so on, in code order; symbol_count must equal the sum of counts,
// which is 12 for dc_counts.
std::string huffman_table(int table_class, const std::array<std::uint8_t, 16>& counts,
                          int symbol_count) {
    std::string body{char(table_class << 4)};
    for (std::uint8_t c : counts)
        body += char(c);
    for (int s = 0; s < symbol_count; ++s)
        body += char(s);
    return segment(0xc4, body);
}

std::string scan_data(const place& where) {
    // Canonical codes of the DC categories from the code lengths.
    std::array<std::pair<unsigned, int>, 12> dc_codes{};
    // Codes count up within a length and shift left for the next: category 0 gets 00, categories 1
    // to 5 get 010 to 110 and category 6 gets 1110.
    unsigned code = 0;
    int symbol = 0;
    for (int length = 1; length <= 16; ++length, code <<= 1)
        for (int i = 0; i < dc_counts[std::size_t(length - 1)]; ++i)
            dc_codes[std::size_t(symbol++)] = {code++, length};

    bit_writer bits;
    int previous[3] = {0, 0, 0};
    // The first column is 4 cells west of the place and the first row 3 cells north; rows go
    // south, so north is up.
    const long long left = where.east / cell - blocks_wide / 2;
    const long long top = where.north / cell + blocks_high / 2;
    for (int by = 0; by < blocks_high; ++by)
        for (int bx = 0; bx < blocks_wide; ++bx) {
            const auto [r, g, b] = ground_colour(left + bx, top - by);
            // JFIF's YCbCr; with every quantizer 8 a flat block's DC is its value minus 128.
            const int values[3] = {
                (299 * r + 587 * g + 114 * b + 500) / 1000,
                (128000000 - 168736 * r - 331264 * g + 500000 * b + 500000) / 1000000,
                (128000000 + 500000 * r - 418688 * g - 81312 * b + 500000) / 1000000};
            // Y, Cb and Cr take turns, each coded as the difference from the same component in the
            // block before, or from 0 in the first.
            for (int c = 0; c < 3; ++c) {
                const int dc = values[c] - 128;
                const int diff = dc - previous[c];
                previous[c] = dc;
                // The category is the bit length of the difference, 0 for none. A negative one is
                // stored as diff + 2^category - 1: -5 has category 3 and bits 2, so code 100 and
                // then 010.
                int category = 0;
                while ((diff < 0 ? -diff : diff) >> category)
                    ++category;
                bits.put(dc_codes[std::size_t(category)].first,
                         dc_codes[std::size_t(category)].second);
                if (category > 0)
                    bits.put(unsigned(diff < 0 ? diff + (1 << category) - 1 : diff), category);
                bits.put(0, 1); // end of block
            }
        }
    return bits.finish();
}

// Exif's "YYYY:MM:DD hh:mm:ss" of a camera time.
std::string exif_time(date_time t) {
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    // Fractions are cut, not rounded, since exif_block writes the milliseconds in tags of their
    // own.
    const hh_mm_ss hms{floor<seconds>(t - day)};
    char text[64];
    std::snprintf(text, sizeof text, "%04d:%02u:%02u %02lld:%02lld:%02lld", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()),
                  static_cast<long long>(hms.hours().count()),
                  static_cast<long long>(hms.minutes().count()),
                  static_cast<long long>(hms.seconds().count()));
    return text;
}

struct tag {
    std::uint16_t id;
    std::uint16_t type; // 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 7 UNDEFINED
    std::string value;  // little-endian bytes, text with its closing NUL
};

tag text_tag(std::uint16_t id, const std::string& text) {
    return {id, 2, text + '\0'};
}

std::string little_endian(std::uint32_t value, int size) {
    std::string out;
    for (int i = 0; i < size; ++i)
        out += char((value >> (8 * i)) & 0xff);
    return out;
}

// Appends an IFD at offset start of tiff (its values after it); the tags in ascending order.
void append_ifd(std::string& tiff, const std::vector<tag>& tags) {
    // Offsets count from the start of tiff, so it must already hold the TIFF header. Values of up
    // to 4 bytes sit in the entry itself; longer ones go after the table, padded to an even
    // length: "example camera" with its NUL has 15 bytes and takes 16.
    const std::size_t start = tiff.size();
    std::size_t value_at = start + 2 + 12 * tags.size() + 4;
    std::string values;
    tiff += little_endian(std::uint32_t(tags.size()), 2);
    for (const tag& t : tags) {
        const std::size_t count = t.value.size() / (t.type == 3   ? 2
                                                    : t.type == 4 ? 4
                                                    : t.type == 5 ? 8
                                                                  : 1);
        tiff += little_endian(t.id, 2) + little_endian(t.type, 2) +
                little_endian(std::uint32_t(count), 4);
        if (t.value.size() <= 4) {
            tiff += t.value + std::string(4 - t.value.size(), '\0');
        } else {
            tiff += little_endian(std::uint32_t(value_at + values.size()), 4);
            values += t.value;
            if (values.size() % 2) values += '\0';
        }
    }
    tiff += little_endian(0, 4) + values; // no next IFD
}

std::string exif_block(const photo& p) {
    const std::string time = exif_time(p.camera_time);
    char subseconds[24];
    // Leading zeros matter: 7 ms must read 007, the decimals after the second.
    std::snprintf(
        subseconds, sizeof subseconds, "%03lld",
        static_cast<long long>((p.camera_time - floor<seconds>(p.camera_time)) / milliseconds{1}));
    std::string tiff = "II" + little_endian(42, 2) + little_endian(8, 4);
    const std::string dots_per_inch = little_endian(72, 4) + little_endian(1, 4);
    const std::vector<tag> ifd0_without_pointer{
        text_tag(0x010e, p.description),
        text_tag(0x010f, p.make),
        text_tag(0x0110, p.model),
        {0x0112, 3, little_endian(1, 2)}, // orientation: as stored
        {0x011a, 5, dots_per_inch},
        {0x011b, 5, dots_per_inch},
        {0x0128, 3, little_endian(2, 2)}, // inches
        text_tag(0x0132, time),
        {0x0213, 3, little_endian(1, 2)}}; // chroma centred
    // The Exif IFD follows IFD0, whose size is known before it is written.
    std::size_t ifd0_size = 2 + 12 * (ifd0_without_pointer.size() + 1) + 4;
    // Must follow append_ifd's rule for long values. With the default texts 2 + 12 * 10 + 4 = 126
    // bytes and 92 of values make 218, so the Exif IFD starts at 8 + 218 = 226.
    for (const tag& t : ifd0_without_pointer)
        if (t.value.size() > 4) ifd0_size += t.value.size() + t.value.size() % 2;
    std::vector<tag> ifd0 = ifd0_without_pointer;
    // Goes last because its id is the highest of this IFD.
    ifd0.push_back({0x8769, 4, little_endian(std::uint32_t(8 + ifd0_size), 4)});
    append_ifd(tiff, ifd0);
    append_ifd(tiff, {{0x9000, 7, "0230"},
                      text_tag(0x9003, time),
                      text_tag(0x9004, time),
                      {0x9101, 7, std::string("\1\2\3\0", 4)}, // Y, Cb, Cr
                      text_tag(0x9291, subseconds),
                      text_tag(0x9292, subseconds),
                      {0xa000, 7, "0100"},
                      {0xa001, 3, little_endian(1, 2)}, // sRGB
                      {0xa002, 3, little_endian(blocks_wide * 8, 2)},
                      {0xa003, 3, little_endian(blocks_high * 8, 2)}});
    return segment(0xe1, std::string("Exif\0\0", 6) + tiff);
}

} // namespace

std::string photo_jpeg(const photo& p) {
    std::string jpeg{char(0xff), char(0xd8)};
    jpeg += exif_block(p);
    // Table 0 with 64 equal steps of 8, which cancel the factor 8 that the transform gives a flat
    // block's DC.
    jpeg += segment(0xdb, std::string(1, '\0') + std::string(64, char(8)));
    std::string frame{8};
    frame += big_endian_16(blocks_high * 8) + big_endian_16(blocks_wide * 8) + char(3);
    // Sampling 1 by 1 makes each coded unit one block of Y, Cb and Cr, the order in which
    // scan_data writes them; all three use quantizer table 0.
    for (char component = 1; component <= 3; ++component)
        frame += std::string{component, 0x11, 0};
    jpeg += segment(0xc0, frame);
    jpeg += huffman_table(0, dc_counts, 12);
    jpeg += huffman_table(1, ac_counts, 1);
    jpeg += segment(0xda, std::string{3, 1, 0, 2, 0, 3, 0, 0, 63, 0});
    return jpeg + scan_data(p.where) + std::string{char(0xff), char(0xd9)};
}

} // namespace photo_flight
