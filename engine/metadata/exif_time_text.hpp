#pragma once

#include "exif_reader.hpp"
#include "tiff_directory.hpp"

namespace tessivane::metadata {

// Sets the photo's time from the first of DateTimeOriginal, DateTimeDigitized and DateTime
// present, with that tag's fraction of a second and UTC offset, or else the problem. A tag that
// is present but does not read is the problem: a later one is often the time of an edit.
void take_time_from_tags(const time_tag_texts& texts, photo_time& photo);

} // namespace tessivane::metadata
