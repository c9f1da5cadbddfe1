#pragma once

#include "exif_reader.hpp"
#include "photo_matching.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::geotag {

// The number that ends a photo's name before its suffix ("DJI_0042.JPG" is 42), if any.
std::optional<long long> photo_number_of(std::string_view name);

// What a photo's file name starts with, its subfolder, suffix and closing digits left out: "DJI_"
// for "101MEDIA/DJI_0042.JPG".
std::string name_prefix_of(std::string_view name);

// Which camera took a photo, as the matching tells cameras apart and names them: its make, model
// and serial number ("SONY ILCE-5100 serial 12345"), or without a serial number its make, model
// and name prefix ("DJI FC6310 DJI_"); a model that starts with the make is given alone.
std::string camera_of(const metadata::photo_time& photo);

// The shot a file belongs to: its name with its subfolder, without its suffix, in lower case
// ("100media/dji_0001" for 100MEDIA/DJI_0001.JPG and 100MEDIA/DJI_0001.DNG).
std::string shot_of(std::string_view name);

// The photos with a time as the matching takes them, in order; readable gets each one's index in
// photos.
std::vector<matching::photo_shot> photo_shots_of(const std::vector<metadata::photo_time>& photos,
                                                 std::vector<std::size_t>& readable);

} // namespace tessivane::geotag
