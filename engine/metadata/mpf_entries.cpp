/*
 * Finds the image entry table through the index in a TIFF-shaped block and rewrites one 32-bit
 * field per entry in a private copy of the block. Each offset and count is checked against the
 * block's size before the bytes it leads to are read, and a refusal returns a fresh result, so a
 * half-changed copy never gets out.
 */
#include "mpf_entries.hpp"

namespace tessivane::metadata {

namespace {

constexpr std::uint16_t mp_entry_tag = 0xb002;
constexpr std::uint16_t type_undefined = 7;
constexpr std::size_t entry_size = 16; // attribute, size, offset, two dependent images

// Reads and writes numbers in the block's byte order.
struct numbers {
    std::string& bytes;
    bool big_endian;

    // Takes the most significant byte first in either order: the little-endian bytes 10 02 are
    // read from the back, giving 0x0210.
    std::uint32_t get(std::size_t at, std::size_t width) const {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const auto byte =
                std::uint32_t(std::uint8_t(bytes[at + (big_endian ? i : width - 1 - i)]));
            v = v << 8 | byte;
        }
        return v;
    }
    void put32(std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i)
            bytes[at + (big_endian ? 3 - i : i)] = static_cast<char>(v >> (8 * i) & 0xff);
    }
};

} // namespace

mpf_with_entries move_mpf_entries(std::string_view mpf, std::int64_t images_moved,
                                  std::int64_t first_grew) {
    mpf_with_entries result{std::string(mpf), {}};
    const auto refuse = [&](std::string why) {
        return mpf_with_entries{{}, "its MPF block " + why + ", and its other images would move"};
    };
    if (mpf.size() < 8 || (mpf.substr(0, 4) != std::string_view("II*\0", 4) &&
                           mpf.substr(0, 4) != std::string_view("MM\0*", 4)))
        return refuse("has no TIFF header");
    numbers n{result.bytes, mpf[0] == 'M'};
    const std::uint64_t ifd = n.get(4, 4);
    if (ifd < 8 || ifd + 2 > mpf.size()) return refuse("has its index outside it");
    const std::size_t count = n.get(ifd, 2);
    if (ifd + 2 + count * 12 > mpf.size()) return refuse("has an index that runs past its end");
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = ifd + 2 + i * 12;
        if (n.get(at, 2) != mp_entry_tag) continue;
        const std::uint64_t length = n.get(at + 4, 4);
        const std::uint64_t entries = n.get(at + 8, 4);
        // A value of 4 bytes or fewer would sit in the index entry itself, not at an offset; the
        // test also refuses a length of 0.
        if (n.get(at + 2, 2) != type_undefined || length % entry_size || length <= 4 ||
            entries + length > mpf.size())
            return refuse("has image entries that do not read");
        for (std::uint64_t e = entries; e < entries + length; e += entry_size) {
            const std::uint32_t size = n.get(e + 4, 4), offset = n.get(e + 8, 4);
            // The first image starts at the file's start and is given offset 0.
            const bool first = e == entries && offset == 0;
            if (!first && offset == 0) continue;
            // The sum is signed 64-bit, so images may move closer: offset 5000 with images_moved
            // -200 becomes 4800. A result of 0 is refused below, since offset 0 has its own
            // meaning here.
            const std::int64_t moved =
                (first ? size : offset) + (first ? first_grew : images_moved);
            if (moved <= 0 || moved > 0xffffffff) return refuse("has an image entry out of range");
            n.put32(e + (first ? 4 : 8), static_cast<std::uint32_t>(moved));
        }
        return result;
    }
    return refuse("has no image entries");
}

} // namespace tessivane::metadata
