#pragma once

#include "geotag_position.hpp"

#include <optional>
#include <span>
#include <string>

namespace tessivane::metadata {

// The bytes of a geotagged copy of a photo, or why none can be made safely (one line); and what
// the copy leaves out that it could have held (one line, empty when nothing).
struct geotagged_photo {
    std::string bytes;
    std::string problem;
    std::string note;
};

// A copy of a JPEG photo that holds the position: the Exif GPS directory (version 2.3.0.0,
// latitude and longitude as degrees, minutes and seconds, their refs, the height with its ref,
// GPSMapDatum "WGS-84", GPSHPositioningError from sdn and sde, GPSStatus "A", and where the
// position gives them GPSTimeStamp and GPSDateStamp in UTC, GPSSatellites, GPSMeasureMode "3" and
// GPSDifferential 1; the camera's own fix tags go) written after the Exif block's TIFF structure,
// IFD0's GPS pointer set to it; the photo's XMP as write_position_into_xmp writes the position
// into it (its Extended XMP segments given), within 64 KiB; in an MPF block, the other images'
// offsets and the first image's size set to the copy; every other byte as it was. A photo without
// Exif gets an Exif block. A photo whose segments do not read, whose Exif or XMP segment would
// pass 64 KiB, whose XMP cannot take the position safely, whose MPF block does not read where its
// images would move, or a position out of range, is refused.
geotagged_photo geotagged_jpeg(std::span<const unsigned char> jpeg,
                               const geotag_position& position);

// Why no output can hold a position (a latitude or longitude that is none, a height or standard
// deviation not finite or of 4000 km or more), or none; the bound of every output, not only of
// the copies.
std::optional<std::string> why_position_is_unfit(const geotag_position& p);

} // namespace tessivane::metadata
