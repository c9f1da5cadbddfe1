#pragma once

#include "byte_source.hpp"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace tessivane::metadata {

// The drone's attitude when a photo was taken, degrees: yaw (heading), pitch and roll in the
// north-east-down frame, as DJI writes them.
struct flight_attitude {
    double yaw = 0;
    double pitch = 0;
    double roll = 0;
};

// DJI's drone-dji:FlightYawDegree, FlightPitchDegree and FlightRollDegree in an XMP packet, as
// attributes or elements; none unless all three read as numbers (yaw within ±360, pitch and roll
// within ±180).
std::optional<flight_attitude> flight_attitude_in_xmp(std::string_view packet);

// The flight attitude in a JPEG's XMP segment, reading only the segment headers and that segment;
// none for any other file or where the XMP holds none.
std::optional<flight_attitude> read_flight_attitude(byte_source& file);

// The flight attitude of a photo file, as read_flight_attitude reads it.
std::optional<flight_attitude> read_photo_attitude(const std::filesystem::path& file);

// The flight attitude of a photo's bytes, as read_flight_attitude reads it.
std::optional<flight_attitude> read_photo_attitude_from_bytes(std::span<const unsigned char> bytes);

} // namespace tessivane::metadata
