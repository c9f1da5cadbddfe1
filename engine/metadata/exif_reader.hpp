#pragma once

#include "epoch_time.hpp"

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace tessivane::metadata {

// What one photo says of the time it was taken.
struct photo_time {
    std::string file_name; // the name, after its subfolder where it lies in one ("101MEDIA/x.JPG")
    std::optional<date_time> time;         // the camera clock as written, no zone applied
    bool has_subseconds = false;           // time carries a SubSecTime (else whole seconds)
    std::optional<int> utc_offset_minutes; // from the OffsetTime tag, when there is one
    std::string tag;                       // the tag time was read from, when there is a time
    std::string problem;                   // why there is no time
    // The camera as its Exif tags name it (Make, Model, BodySerialNumber), trailing blanks
    // dropped; empty where the tag is missing or does not read.
    std::string camera_make;
    std::string camera_model;
    std::string camera_serial;
};

// Reads a JPEG or TIFF-based photo's time and camera from its Exif tags, reading only the file's
// headers; whatever the file holds, a time or a problem.
photo_time read_photo_time(const std::filesystem::path& file);

// Reads a photo's time from its first bytes, as read_photo_time reads it from the file.
photo_time read_photo_time_from_bytes(std::span<const unsigned char> header, std::string name);

} // namespace tessivane::metadata
