#pragma once

#include "geotag_position.hpp"
#include "xmp_properties.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tessivane::metadata {

// The XMP fields the position writer knows: what each holds, what it gets for a position, and
// whether its text read back holds that.

// What a field holds, and so what it gets.
enum class field_kind {
    latitude,          // decimal degrees
    longitude,         // decimal degrees
    height,            // decimal metres
    exif_latitude,     // XMP GPSCoordinate
    exif_longitude,    // XMP GPSCoordinate
    exif_altitude,     // the height's size, a rational
    exif_altitude_ref, // 1 below, 0 above
    rtk_flag,          // DJI's solution type
    rtk_std_lat,       // DJI's deviations, metres
    rtk_std_lon,       //
    rtk_std_hgt,       //
    old_fix,           // what cannot be told of the new position: dropped
    positioning_error, // the horizontal error, metres
    xy_accuracy,       // Pix4D's, metres
    z_accuracy,        //
};

struct field {
    std::string_view uri, name;
    field_kind kind;
};

inline constexpr field fields[] = {
    {xmp_namespace::dji, "GpsLatitude", field_kind::latitude},
    {xmp_namespace::dji, "GpsLongitude", field_kind::longitude},
    {xmp_namespace::dji, "GpsLongtitude", field_kind::longitude}, // as some firmware spells it
    {xmp_namespace::dji, "AbsoluteAltitude", field_kind::height},
    {xmp_namespace::dji, "RtkFlag", field_kind::rtk_flag},
    {xmp_namespace::dji, "RtkStdLat", field_kind::rtk_std_lat},
    {xmp_namespace::dji, "RtkStdLon", field_kind::rtk_std_lon},
    {xmp_namespace::dji, "RtkStdHgt", field_kind::rtk_std_hgt},
    {xmp_namespace::dji, "GpsStatus", field_kind::old_fix},
    {xmp_namespace::dji, "AltitudeType", field_kind::old_fix},
    {xmp_namespace::skydio, "Latitude", field_kind::latitude},
    {xmp_namespace::skydio, "Longitude", field_kind::longitude},
    {xmp_namespace::skydio, "AbsoluteAltitude", field_kind::height},
    {xmp_namespace::exif, "GPSLatitude", field_kind::exif_latitude},
    {xmp_namespace::exif, "GPSLongitude", field_kind::exif_longitude},
    {xmp_namespace::exif, "GPSAltitude", field_kind::exif_altitude},
    {xmp_namespace::exif, "GPSAltitudeRef", field_kind::exif_altitude_ref},
    {xmp_namespace::exif_ex, "GPSHPositioningError", field_kind::positioning_error},
    {xmp_namespace::camera, "GPSXYAccuracy", field_kind::xy_accuracy},
    {xmp_namespace::camera, "GPSZAccuracy", field_kind::z_accuracy},
};

// Whether c is white space in XML.
bool is_blank(char c);

// The field a property is, or none where the writer does not know it.
const field* field_of(const xmp_property& property);

// Whether a field holds the position itself rather than its fix.
bool is_position(field_kind kind);

// The text without white space at either end.
std::string_view trimmed(std::string_view text);

// A decimal in the form of the text it replaces: a "+" where that had one, at least as many
// decimals as it had and at least the given ones.
std::string decimal_like(std::string_view old, double value, int least_decimals);

// The horizontal error of a position from sdn and sde, where both are given.
std::optional<double> horizontal_error(const geotag_position& p);

// What a field gets for the position, its old value's text given: nothing when it is dropped.
std::optional<std::string> new_text(field_kind kind, std::string_view old,
                                    const geotag_position& p);

// Whether a field's text, read back, holds what the position gives it; a dropped field never
// does.
bool holds(field_kind kind, std::string_view text, const geotag_position& p);

} // namespace tessivane::metadata
