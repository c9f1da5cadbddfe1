#pragma once

#include "geotag_position.hpp"

#include <span>
#include <string>

namespace tessivane::metadata {

// The bytes of a geotagged copy of a photo, or why none can be made safely (one line).
struct geotagged_photo {
    std::string bytes;
    std::string problem;
};

// A copy of a JPEG photo that holds the position: the Exif GPS directory (version 2.3.0.0,
// latitude and longitude as degrees, minutes and seconds, their refs, the height with its ref,
// GPSMapDatum "WGS-84", GPSHPositioningError from sdn and sde, GPSStatus "A", and where the
// position gives them GPSTimeStamp and GPSDateStamp in UTC, GPSSatellites, GPSMeasureMode "3" and
// GPSDifferential 1; the camera's own fix tags go) written after the Exif block's TIFF structure,
// IFD0's GPS pointer set to it; the photo's XMP position fields set to the same
// position, or, where it has none, Camera:GPSXYAccuracy and Camera:GPSZAccuracy; in an MPF block,
// the other images' offsets and the first image's size set to the copy; every other byte as it
// was. A photo without Exif gets an Exif block. A photo whose segments do not read, whose
// Exif or XMP segment would pass 64 KiB, whose MPF block does not read where its images would
// move, or a position out of range, is refused.
geotagged_photo geotagged_jpeg(std::span<const unsigned char> jpeg,
                               const geotag_position& position);

} // namespace tessivane::metadata
