/*
 * Builds photo bytes in memory, each layer wrapping the one below. make_tiff lays out directories
 * through append_ifd and patches the offsets that link them once their positions are known. The
 * JPEG builders put such a block, an XMP packet or a multi-picture index into segments right after
 * the two-byte start marker of the minimal JPEG. The put_ writers overwrite bytes in place, so a
 * block has to be grown before it is written to.
 */
#include "photo_bytes.hpp"

#include <cstdio>
#include <stdexcept>

namespace tessivane::testing {

namespace {

// The builders below take this table from its third byte on, after writing the start marker and
// their own segments themselves.
const unsigned char smallest_jpeg[] = {
    0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x02, 0x02, 0x02, 0x03, 0x02, 0x02,
    0x02, 0x03, 0x03, 0x03, 0x03, 0x04, 0x06, 0x04, 0x04, 0x04, 0x04, 0x04, 0x08, 0x06, 0x06, 0x05,
    0x06, 0x09, 0x08, 0x0A, 0x0A, 0x09, 0x08, 0x09, 0x09, 0x0A, 0x0C, 0x0F, 0x0C, 0x0A, 0x0B, 0x0E,
    0x0B, 0x09, 0x09, 0x0D, 0x11, 0x0D, 0x0E, 0x0F, 0x10, 0x10, 0x11, 0x10, 0x0A, 0x0C, 0x12, 0x13,
    0x12, 0x10, 0x13, 0x0F, 0x10, 0x10, 0x10, 0xFF, 0xC9, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01,
    0x01, 0x01, 0x11, 0x00, 0xFF, 0xCC, 0x00, 0x06, 0x00, 0x10, 0x10, 0x05, 0xFF, 0xDA, 0x00, 0x08,
    0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0xD2, 0xCF, 0x20, 0xFF, 0xD9};

constexpr std::uint16_t exif_ifd_pointer = 0x8769;

// Writes one IFD at the end of out, its long values after it; returns where the IFD begins.
std::size_t append_ifd(tiff_block& block, const std::vector<tag_entry>& entries) {
    // With start 8 and two entries the entries sit at 10 and 22, the next-IFD link at 34 and the
    // first long value at 38.
    const std::size_t start = block.bytes.size();
    const std::size_t data_start = start + 2 + 12 * entries.size() + 4;
    block.bytes.resize(data_start);
    block.put_u16(start, static_cast<std::uint16_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const tag_entry& e = entries[i];
        const std::size_t pos = tiff_block::entry(start, i);
        block.put_u16(pos, e.tag);
        block.put_u16(pos + 2, e.type);
        block.put_u32(pos + 4, e.count);
        if (e.data.size() <= 4) {
            // A short value sits in the entry itself, at the left of its four bytes in either byte
            // order; the rest stay zero from the resize.
            block.bytes.replace(pos + 8, e.data.size(), e.data);
        } else {
            // The offset counts from the start of the block, not of the IFD, and has to be taken
            // before the value is appended.
            block.put_u32(pos + 8, static_cast<std::uint32_t>(block.bytes.size()));
            block.bytes += e.data;
            if (block.bytes.size() % 2) block.bytes += '\0'; // values start on a word
        }
    }
    block.put_u32(data_start - 4, 0); // no next IFD
    return start;
}

} // namespace

tag_entry text_tag(std::uint16_t tag, std::string_view text) {
    // The count includes the NUL: "5" gives 2 and stays in the entry, while a 19-character time
    // gives 20 and goes after the IFD.
    std::string data(text);
    data += '\0';
    return {tag, 2, static_cast<std::uint32_t>(data.size()), data};
}

void tiff_block::put_u16(std::size_t pos, std::uint16_t value) {
    bytes[pos + (big_endian ? 0 : 1)] = static_cast<char>(value >> 8);
    bytes[pos + (big_endian ? 1 : 0)] = static_cast<char>(value & 0xff);
}

void tiff_block::put_u32(std::size_t pos, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        // The shifts run 24, 16, 8, 0 for big endian and 0, 8, 16, 24 for little endian.
        const int shift = 8 * static_cast<int>(big_endian ? 3 - i : i);
        bytes[pos + i] = static_cast<char>((value >> shift) & 0xff);
    }
}

tiff_block make_tiff(const std::vector<tag_entry>& ifd0, const std::vector<tag_entry>& exif_ifd,
                     tiff_layout layout) {
    tiff_block block;
    block.big_endian = layout.big_endian;
    block.bytes = layout.big_endian ? "MM" : "II";
    block.bytes.resize(8);
    block.put_u16(2, layout.magic);
    // IFD0 follows the eight-byte header directly, which matches the default of tiff_block::ifd0.
    block.put_u32(4, 8);
    std::vector<tag_entry> first = ifd0;
    // Four zero bytes hold the pointer's place inside the entry, since the Exif IFD's position is
    // unknown until IFD0, its long values and the filler are written.
    if (!exif_ifd.empty()) first.push_back({exif_ifd_pointer, 4, 1, std::string(4, '\0')});
    append_ifd(block, first);
    block.bytes.append(layout.filler_before_exif_ifd, '\xaa');
    if (!exif_ifd.empty()) {
        block.exif_ifd = append_ifd(block, exif_ifd);
        // With no other IFD0 entries and no filler, IFD0 ends at 26, so the value at 18 becomes
        // 26.
        block.put_u32(tiff_block::entry(block.ifd0, first.size() - 1) + 8,
                      static_cast<std::uint32_t>(block.exif_ifd));
    }
    if (!layout.ifd1.empty()) {
        // An odd filler can leave the length odd; IFD1 is to start at an even offset.
        if (block.bytes.size() % 2) block.bytes += '\0';
        const std::size_t ifd1 = append_ifd(block, layout.ifd1);
        // The entry one past the last is where IFD0's next-IFD link lies, which append_ifd left at
        // 0.
        block.put_u32(tiff_block::entry(block.ifd0, first.size()),
                      static_cast<std::uint32_t>(ifd1));
    }
    return block;
}

std::string minimal_jpeg() {
    // Copying by range keeps the zero bytes, where a C string would end at the first.
    return std::string(std::begin(smallest_jpeg), std::end(smallest_jpeg));
}

std::string jpeg_with_exif(std::string_view tiff) {
    // The length counts its own two bytes and the six of the identifier but not the marker, so the
    // longest TIFF that fits has 65527 bytes.
    const std::size_t length = 2 + 6 + tiff.size();
    if (length > 0xffff) throw std::invalid_argument("Exif block too long for one segment");
    std::string out = "\xff\xd8\xff\xe1";
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xff);
    out += std::string("Exif\0\0", 6);
    out += tiff;
    out += minimal_jpeg().substr(2);
    return out;
}

std::string jpeg_with_xmp(std::string_view jpeg, std::string_view packet) {
    // The explicit 29 keeps the closing NUL, which is part of the identifier.
    const std::string_view name("http://ns.adobe.com/xap/1.0/\0", 29);
    const std::size_t length = 2 + name.size() + packet.size();
    std::string segment = {char(0xff), char(0xe1), char(length >> 8), char(length & 0xff)};
    segment.append(name).append(packet);
    std::string out(jpeg);
    // The segment lands ahead of those already there, such as Exif; a jpeg shorter than two bytes
    // makes insert throw.
    return out.insert(2, segment);
}

std::string dji_attitude_xmp(double yaw, double pitch, double roll) {
    char text[400];
    // The + flag writes a sign on positive angles too, so 5 becomes "+5.00".
    std::snprintf(text, sizeof text,
                  "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                  "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                  "xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\" "
                  "drone-dji:FlightYawDegree=\"%+.2f\" drone-dji:FlightPitchDegree=\"%+.2f\" "
                  "drone-dji:FlightRollDegree=\"%+.2f\"/></rdf:RDF></x:xmpmeta>",
                  yaw, pitch, roll);
    return text;
}

std::string jpeg_with_second_image(const tiff_block& tiff, bool mpf_first,
                                   std::string_view second) {
    // MPFVersion, NumberOfImages and MPEntry, the two entries after the index.
    tiff_block mpf{tiff.big_endian ? std::string("MM\0*", 4) : std::string("II*\0", 4),
                   tiff.big_endian};
    // 82 bytes in all: header, entry count, three entries, the zero next-IFD link, and two 16-byte
    // image entries starting at 50.
    mpf.bytes.resize(8 + 2 + 3 * 12 + 4 + 2 * 16);
    mpf.put_u32(4, 8);
    mpf.put_u16(8, 3);
    const std::uint16_t tags[] = {0xb000, 0xb001, 0xb002}, types[] = {7, 4, 7};
    const std::uint32_t counts[] = {4, 1, 32}, values[] = {0, 2, 8 + 2 + 36 + 4};
    for (std::size_t i = 0; i < 3; ++i) {
        mpf.put_u16(tiff_block::entry(8, i), tags[i]);
        mpf.put_u16(tiff_block::entry(8, i) + 2, types[i]);
        mpf.put_u32(tiff_block::entry(8, i) + 4, counts[i]);
        mpf.put_u32(tiff_block::entry(8, i) + 8, values[i]);
    }
    // The version is four characters, not a number, so it is written the same in both byte orders.
    mpf.bytes.replace(tiff_block::entry(8, 0) + 8, 4, "0100");
    const std::size_t entries = values[2];
    mpf.put_u32(entries, 0x20030000);      // the primary image, baseline
    mpf.put_u32(entries + 16, 0x00010001); // a large thumbnail
    // Only the Exif segment: marker and length (4), identifier (6) and the TIFF, without the JPEG
    // around it.
    const std::string exif = jpeg_with_exif(tiff.bytes).substr(2, 4 + 6 + tiff.bytes.size());
    const std::size_t length = 2 + 4 + mpf.bytes.size();
    const std::string mpf_segment =
        "\xff\xe2" + std::string{char(length >> 8), char(length & 0xff)} + std::string("MPF\0", 4);
    // The index goes in with its sizes still zero; its own length is fixed, so filling them in
    // later moves nothing.
    const std::string head =
        mpf_first ? mpf_segment + mpf.bytes + exif : exif + mpf_segment + mpf.bytes;
    std::string first = "\xff\xd8" + head + minimal_jpeg().substr(2);
    // Position of the index's byte order mark, from which its offsets count: 10 when the MPF block
    // comes first.
    const std::size_t mpf_at = 2 + (mpf_first ? 0 : exif.size()) + mpf_segment.size();
    mpf.put_u32(entries + 4, static_cast<std::uint32_t>(first.size()));
    mpf.put_u32(entries + 16 + 4, static_cast<std::uint32_t>(second.size()));
    // The second image starts at first.size(); if that were 300 with the mark at 10, the offset
    // would be 290.
    mpf.put_u32(entries + 16 + 8, static_cast<std::uint32_t>(first.size() - mpf_at));
    first.replace(mpf_at, mpf.bytes.size(), mpf.bytes);
    return first + std::string(second);
}

} // namespace tessivane::testing
