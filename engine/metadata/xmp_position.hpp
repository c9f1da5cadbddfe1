#pragma once

#include "geotag_position.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::metadata {

// An XMP packet with a position written into it, or why it cannot take one; and what the copy
// leaves out that it could have held (one line, empty when nothing).
struct xmp_with_position {
    std::string packet;
    std::string problem;
    std::string note;
};

// The packet with the position wherever it holds one, each field found by its namespace (the
// prefixes as the packet's xmlns: declarations bind them), in attribute or element form:
// DJI's GpsLatitude, GpsLongitude (or GpsLongtitude) and AbsoluteAltitude, Skydio's Latitude,
// Longitude and AbsoluteAltitude, and the standard exif:GPSLatitude, GPSLongitude, GPSAltitude
// and GPSAltitudeRef, each in the number format it has; an exif:GPSAltitude without its Ref gets
// one beside it. Fields of the fix: DJI's RtkFlag from the quality (50 fixed, 34 float, 16
// single), RtkStdLat/Lon/Hgt from sdn, sde and sdu, exifEX:GPSHPositioningError and Pix4D's
// Camera:GPSXYAccuracy and GPSZAccuracy from the deviations; each is dropped where the position
// cannot tell it, and DJI's GpsStatus and AltitudeType always. Where the packet holds no position,
// Camera:GPSXYAccuracy and Camera:GPSZAccuracy are added, unless the packet would pass
// longest_packet with them (then the note says so). The packet's padding takes up the change in
// length where it can, its line ends whole. The packet written is read back the same way: a field
// that would not hold the new position (one in a form that cannot be rewritten) is the problem,
// and so is a packet that goes on in Extended XMP (xmpNote:HasExtendedXMP), unless the parts of
// the extension, the bodies of its segments after their name (GUID, full length, offset, part),
// make it up whole and it holds none of the fields.
xmp_with_position write_position_into_xmp(std::string_view packet, const geotag_position& position,
                                          std::size_t longest_packet = std::string::npos,
                                          const std::vector<std::string_view>& extension = {});

// A new packet that holds only Camera:GPSXYAccuracy and Camera:GPSZAccuracy.
std::string xmp_packet_of_accuracy(const geotag_position& position);

// Whether the position has a standard deviation to write as an accuracy.
bool has_accuracy(const geotag_position& position);

} // namespace tessivane::metadata
