/*
 * Reads a fixed set of text tags from a TIFF structure, going from header to IFD0 to the Exif IFD
 * and then looking the tags up in both. The header comes first because it sets the byte order that
 * every later number is decoded with. Damage to the structure ends the walk with one problem for
 * the whole result, whereas a tag that does not read carries its own problem and leaves the others
 * usable.
 */
#include "tiff_directory.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace tessivane::metadata {

namespace {

constexpr std::uint16_t exif_ifd_pointer = 0x8769;
constexpr std::uint16_t date_time_tag = 0x0132;
constexpr std::uint16_t body_serial_tag = 0xa431;
// Tag (2 bytes), type (2), count (4) and value or offset (4).
constexpr std::size_t entry_size = 12;
// No time text is longer; a longer count is read only this far.
constexpr std::uint32_t longest_text = 64;

// Reads numbers in the byte order a TIFF header names.
struct byte_order {
    bool big_endian = false;

    std::uint16_t u16(const unsigned char* p) const {
        return big_endian ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
    }
    std::uint32_t u32(const unsigned char* p) const {
        // Widened before shifting: a byte of 0x80 or more shifted left by 24 would not fit a
        // signed int.
        const std::uint32_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
        return big_endian ? b0 << 24 | b1 << 16 | b2 << 8 | b3 : b3 << 24 | b2 << 16 | b1 << 8 | b0;
    }
};

// One directory entry with its numbers decoded, except value, which stays as raw bytes: depending
// on type and count it holds either the data itself or an offset to it, and only the offset may be
// put through the byte order.
struct ifd_entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    unsigned char value[4];
};

// The walk over one TIFF structure; the first problem found ends it.
class tiff_walk {
  public:
    // The block is held by reference and must outlive the walk; the name is copied.
    tiff_walk(byte_source& block, std::string_view block_name)
        : block_(block), block_name_(block_name) {}

    time_tag_texts run();

  private:
    // Reads the byte order and IFD0's offset; the problem, or empty.
    std::string read_header(std::uint32_t& ifd0_offset);
    std::optional<std::vector<ifd_entry>> read_ifd(std::uint32_t offset, const char* ifd_name);
    tag_text text_of(const ifd_entry& entry, const char* tag_name);
    std::optional<std::uint32_t> exif_ifd_offset(const std::vector<ifd_entry>& ifd0,
                                                 std::uint32_t ifd0_offset);
    void find_time_tags(const std::optional<std::vector<ifd_entry>>& ifd0,
                        const std::optional<std::vector<ifd_entry>>& exif_ifd,
                        time_tag_texts& result);
    // The tag's text, looked for in the first IFD given, then in the second.
    tag_text find_tag(const time_tag& tag, const std::optional<std::vector<ifd_entry>>& first,
                      const std::optional<std::vector<ifd_entry>>& second);
    // Keeps the first problem, the one nearest the cause; later ones are dropped.
    void fail(std::string problem) {
        if (problem_.empty()) problem_ = std::move(problem);
    }

    byte_source& block_;
    std::string block_name_;
    byte_order order_;
    std::string problem_;
};

// Returns nothing only after calling fail, so run can rely on problem_ being set whenever a
// directory is missing for that reason. An offset below 8 would lie inside the header and is
// refused.
std::optional<std::vector<ifd_entry>> tiff_walk::read_ifd(std::uint32_t ifd_offset,
                                                          const char* ifd_name) {
    // In 64 bits: near 4 GiB, offset + 2 would wrap to the block's start.
    const std::uint64_t offset = ifd_offset;
    const std::uint64_t size = block_.size();
    unsigned char count_bytes[2];
    if (offset < 8 || offset + 2 > size) {
        fail(std::string(ifd_name) + " offset lies outside the " + block_name_);
        return std::nullopt;
    }
    if (!block_.read_at(offset, count_bytes)) {
        fail(std::string(ifd_name) + " cannot be read from the " + block_name_);
        return std::nullopt;
    }
    const std::size_t count = order_.u16(count_bytes);
    // Checked before the buffer is allocated. With offset 8 and 3 entries the block must hold at
    // least 8 + 2 + 36 = 46 bytes.
    if (offset + 2 + count * entry_size > size) {
        fail(std::string(ifd_name) + " entry count (" + std::to_string(count) +
             ") runs past the end of the " + block_name_);
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(count * entry_size);
    if (!block_.read_at(offset + 2, bytes)) {
        fail(std::string(ifd_name) + " cannot be read from the " + block_name_);
        return std::nullopt;
    }
    std::vector<ifd_entry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes.data() + i * entry_size;
        entries[i] = {
            order_.u16(p), order_.u16(p + 2), order_.u32(p + 4), {p[8], p[9], p[10], p[11]}};
    }
    return entries;
}

// Reports trouble in the returned tag_text rather than through fail, so one bad tag does not end
// the walk. present is true even then, which tells a broken tag from an absent one.
tag_text tiff_walk::text_of(const ifd_entry& entry, const char* tag_name) {
    tag_text result;
    result.present = true;
    const std::string name = tag_name;
    // ASCII as the standard has it; BYTE and UNDEFINED hold the same characters.
    if (entry.type != 2 && entry.type != 1 && entry.type != 7) {
        result.problem = name + " is not text (type " + std::to_string(entry.type) + ")";
        return result;
    }
    std::vector<unsigned char> bytes;
    // The accepted types are all one byte wide, so count is the length in bytes. Up to 4 bytes are
    // stored in value itself; from 5 on, value holds an offset from the block's start.
    if (entry.count <= 4) {
        bytes.assign(entry.value, entry.value + entry.count);
    } else {
        const std::uint32_t offset = order_.u32(entry.value);
        if (offset >= block_.size()) {
            result.problem = name + " lies outside the " + block_name_;
            return result;
        }
        // Added in 64 bits: offset 0xfffffff0 with count 0x20 would wrap to 0x10 in 32 bits and
        // pass. The full count must fit the block, even though at most longest_text bytes are
        // read.
        if (std::uint64_t{offset} + entry.count > block_.size()) {
            result.problem = name + " runs past the end of the " + block_name_ + " (" +
                             std::to_string(entry.count) + " bytes at byte " +
                             std::to_string(offset) + ")";
            return result;
        }
        bytes.resize(std::min(entry.count, longest_text));
        if (!block_.read_at(offset, bytes)) {
            result.problem = name + " cannot be read from the " + block_name_;
            return result;
        }
    }
    // Text without a NUL is taken whole, up to the bytes read.
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    result.text.assign(bytes.begin(), end);
    return result;
}

// Returns nothing in two cases: with no pointer there is simply no Exif IFD and no problem is set,
// while a malformed pointer also calls fail. The caller tells them apart by problem_.
std::optional<std::uint32_t> tiff_walk::exif_ifd_offset(const std::vector<ifd_entry>& ifd0,
                                                        std::uint32_t ifd0_offset) {
    const auto pointer = std::find_if(ifd0.begin(), ifd0.end(), [](const ifd_entry& entry) {
        return entry.tag == exif_ifd_pointer;
    });
    if (pointer == ifd0.end()) return std::nullopt;
    // LONG, or IFD as later TIFF writers type it.
    if ((pointer->type != 4 && pointer->type != 13) || pointer->count != 1) {
        fail("Exif IFD pointer is not an offset (type " + std::to_string(pointer->type) +
             ", count " + std::to_string(pointer->count) + ")");
        return std::nullopt;
    }
    const std::uint32_t offset = order_.u32(pointer->value);
    if (offset == ifd0_offset) {
        fail("Exif IFD points back to IFD0");
        return std::nullopt;
    }
    return offset;
}

// Must run before any other read, as it sets order_. The offset it hands back is not checked here;
// read_ifd does that.
std::string tiff_walk::read_header(std::uint32_t& ifd0_offset) {
    unsigned char header[8];
    if (block_.size() < 8 || !block_.read_at(0, header))
        return block_name_ + " is too short for a TIFF header";
    if (header[0] == 'I' && header[1] == 'I')
        order_.big_endian = false;
    else if (header[0] == 'M' && header[1] == 'M')
        order_.big_endian = true;
    else
        return block_name_ + " has no TIFF byte order mark";
    // 42 for TIFF; the raw formats that are TIFF inside: Olympus ORF ("RO", "RS"), Panasonic RW2.
    const std::uint16_t magic = order_.u16(header + 2);
    if (magic != 42 && magic != 0x4f52 && magic != 0x5352 && magic != 0x55)
        return block_name_ + " has an unknown TIFF magic number (" + std::to_string(magic) + ")";
    ifd0_offset = order_.u32(header + 4);
    return {};
}

// The first IFD that has the tag decides, even if its text does not read; the second is tried only
// when the tag is absent from the first. A tag found in neither comes back with present false.
tag_text tiff_walk::find_tag(const time_tag& tag,
                             const std::optional<std::vector<ifd_entry>>& first,
                             const std::optional<std::vector<ifd_entry>>& second) {
    for (const auto* ifd : {&first, &second}) {
        // A photo without an Exif IFD still has its tags looked up in IFD0.
        if (!*ifd) continue;
        const auto entry = std::find_if((*ifd)->begin(), (*ifd)->end(),
                                        [&](const ifd_entry& e) { return e.tag == tag.number; });
        if (entry != (*ifd)->end()) return text_of(*entry, tag.name);
    }
    return {};
}

// Results keep the index of their tag in time_tags or camera_tags, so tags[6] is DateTime, looked
// for in IFD0 before the Exif IFD.
void tiff_walk::find_time_tags(const std::optional<std::vector<ifd_entry>>& ifd0,
                               const std::optional<std::vector<ifd_entry>>& exif_ifd,
                               time_tag_texts& result) {
    // A tag is looked for in its own IFD first (DateTime in IFD0, the others in the Exif IFD),
    // then in the other one, where some writers put it; the first of equal tags counts.
    for (std::size_t i = 0; i < time_tags.size(); ++i) {
        const bool in_ifd0 = time_tags[i].number == date_time_tag;
        result.tags[i] =
            find_tag(time_tags[i], in_ifd0 ? ifd0 : exif_ifd, in_ifd0 ? exif_ifd : ifd0);
    }
    // The serial number belongs to the Exif IFD, Make and Model to IFD0.
    for (std::size_t i = 0; i < camera_tags.size(); ++i) {
        const bool in_ifd0 = camera_tags[i].number != body_serial_tag;
        result.camera[i] =
            find_tag(camera_tags[i], in_ifd0 ? ifd0 : exif_ifd, in_ifd0 ? exif_ifd : ifd0);
    }
}

// Header problems are returned directly, later ones by way of problem_. A missing Exif IFD is fine
// and leaves IFD0 as the only place to look, but a damaged one fails the whole structure, even
// when IFD0 has read well.
time_tag_texts tiff_walk::run() {
    time_tag_texts result;
    std::uint32_t ifd0_offset = 0;
    result.problem = read_header(ifd0_offset);
    if (!result.problem.empty()) return result;
    const auto ifd0 = read_ifd(ifd0_offset, "IFD0");
    std::optional<std::vector<ifd_entry>> exif_ifd;
    if (ifd0) {
        if (const auto offset = exif_ifd_offset(*ifd0, ifd0_offset))
            exif_ifd = read_ifd(*offset, "Exif IFD");
    }
    if (!problem_.empty()) {
        result.problem = problem_;
        return result;
    }
    find_time_tags(ifd0, exif_ifd, result);
    return result;
}

} // namespace

time_tag_texts read_time_tags(byte_source& block, std::string_view block_name) {
    return tiff_walk(block, block_name).run();
}

} // namespace tessivane::metadata
