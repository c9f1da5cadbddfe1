#pragma once

#include "geotag_position.hpp"

#include <string>
#include <string_view>

namespace tessivane::metadata {

// An XMP packet with a position written into it, or why it cannot take one.
struct xmp_with_position {
    std::string packet;
    std::string problem;
};

// The packet with the position wherever it holds one: DJI's drone-dji:GpsLatitude,
// GpsLongitude (or GpsLongtitude) and AbsoluteAltitude with RtkStdLat/Lon/Hgt, Skydio's
// drone-skydio:Latitude, Longitude and AbsoluteAltitude, and the standard exif:GPSLatitude,
// GPSLongitude, GPSAltitude and GPSAltitudeRef, each in the form it has. Where it holds none of
// them, Camera:GPSXYAccuracy and Camera:GPSZAccuracy (Pix4D's camera namespace) take the
// standard deviations. The packet's padding takes up the change in length where it can.
xmp_with_position write_position_into_xmp(std::string_view packet, const geotag_position& position);

// A new packet that holds only Camera:GPSXYAccuracy and Camera:GPSZAccuracy.
std::string xmp_packet_of_accuracy(const geotag_position& position);

// Whether the position has a standard deviation to write as an accuracy.
bool has_accuracy(const geotag_position& position);

} // namespace tessivane::metadata
