#pragma once

// Small photos made byte by byte for the photo reader's tests: a TIFF structure with IFD0 and an
// Exif IFD, and the smallest JPEG that carries one.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::testing {

// One IFD entry; data holds the value's bytes in the structure's byte order.
struct tag_entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::string data;
};

// An ASCII entry holding text and its closing NUL.
tag_entry text_tag(std::uint16_t tag, std::string_view text);

struct tiff_layout {
    bool big_endian = false;
    // Filler ("image data") between IFD0 and the Exif IFD.
    std::size_t filler_before_exif_ifd = 0;
    // The magic number after the byte order mark: 42 for TIFF.
    std::uint16_t magic = 42;
    // IFD1 (a thumbnail's directory), linked from IFD0, after everything else; none when empty.
    std::vector<tag_entry> ifd1 = {};
};

// A TIFF structure and where its parts are, with writers for patching it.
struct tiff_block {
    std::string bytes;
    bool big_endian = false;
    std::size_t ifd0 = 8;
    std::size_t exif_ifd = 0; // 0 when there is none

    // The position of an IFD's entry.
    static std::size_t entry(std::size_t ifd, std::size_t index) { return ifd + 2 + 12 * index; }
    void put_u16(std::size_t pos, std::uint16_t value);
    void put_u32(std::size_t pos, std::uint32_t value);
};

// IFD0 with its entries as given, then (when exif_ifd has entries) an Exif IFD, its pointer the
// last entry of IFD0, then IFD1 when the layout has one; values longer than four bytes follow their
// IFD.
tiff_block make_tiff(const std::vector<tag_entry>& ifd0, const std::vector<tag_entry>& exif_ifd,
                     tiff_layout layout = {});

// The smallest valid JPEG (1 by 1 pixel, arithmetic coded), without Exif.
std::string minimal_jpeg();

// The minimal JPEG with an APP1 Exif segment holding the TIFF structure right after its start.
std::string jpeg_with_exif(std::string_view tiff);

// The JPEG with an APP1 XMP segment holding the packet right after its start.
std::string jpeg_with_xmp(std::string_view jpeg, std::string_view packet);

// An XMP packet with DJI's flight attitude as attributes.
std::string dji_attitude_xmp(double yaw, double pitch, double roll);

// A multi-picture JPEG: the minimal JPEG with the APP1 Exif segment holding the TIFF structure and
// an APP2 MPF block (in the tiff's byte order) at its start, the MPF block first or second, and
// the second image after the first one's end, its offset counted from the MPF block.
std::string jpeg_with_second_image(const tiff_block& tiff, bool mpf_first, std::string_view second);

// The bytes as the reader takes them.
inline std::span<const unsigned char> as_bytes(const std::string& bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

} // namespace tessivane::testing
