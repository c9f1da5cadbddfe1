#pragma once

#include "reference_file.hpp"

#include <string>
#include <vector>

namespace tessivane::geotag {

// PIX4D's image geolocation and orientation file (PIX4Dmatic's import, nine columns, comma
// separated, no header): a "#" comment line naming the columns and the ellipsoidal height, then
// per placed photo "name,latitude,longitude,height,yaw,pitch,roll,horizontal accuracy,vertical
// accuracy" (degrees, metres); the orientation is not known here and is written 0,0,0. Photos
// without a position are left out.
std::string pix4d_geolocation_text(const std::vector<photo_position>& photos);

// Agisoft Metashape's reference import (File > Import > Import Reference, CSV): "#" comment lines
// naming the coordinate system, the ellipsoidal height and the columns, then per placed photo
// "label,longitude,latitude,altitude,accuracy east,accuracy north,accuracy altitude" (degrees,
// metres). Photos without a position are left out.
std::string metashape_reference_text(const std::vector<photo_position>& photos);

} // namespace tessivane::geotag
