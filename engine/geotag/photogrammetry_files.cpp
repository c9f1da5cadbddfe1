/*
 * Builds the position files for PIX4D and Metashape as whole texts in memory, one line per placed
 * photo in the order given. Numbers and names go through decimal and csv_field, so both files
 * share one way of rounding and quoting.
 */
#include "photogrammetry_files.hpp"

namespace tessivane::geotag {

std::string pix4d_geolocation_text(const std::vector<photo_position>& photos) {
    // PIX4D takes a comment only on the first line.
    std::string text = "#imagename,latitude [decimal degrees],longitude [decimal degrees],z "
                       "[meter] height above the WGS84 ellipsoid,yaw,pitch,roll [decimal degrees, "
                       "not known: 0],Accuracy Horz [meter],Accuracy Vert [meter]\n";
    for (const photo_position& photo : photos) {
        if (!photo.position) continue;
        const positions::position_row& p = *photo.position;
        // Latitude comes first here. Both horizontal deviations become one figure: 0.03 north and
        // 0.04 east give 0.0500.
        text += csv_field(photo.name) + ',' + decimal(p.latitude, 9) + ',' +
                decimal(p.longitude, 9) + ',' + decimal(p.height, 4) + ",0,0,0," +
                decimal(horizontal_accuracy(p), 4) + ',' + decimal(p.sdu, 4) + '\n';
    }
    return text;
}

std::string metashape_reference_text(const std::vector<photo_position>& photos) {
    std::string text = "# WGS 84 (EPSG::4326); altitude: height above the WGS84 ellipsoid (m)\n"
                       "# label,longitude,latitude,altitude,accuracy_x [m],accuracy_y [m],"
                       "accuracy_z [m]\n";
    for (const photo_position& photo : photos) {
        if (!photo.position) continue;
        const positions::position_row& p = *photo.position;
        // Longitude comes first, and so sde goes before sdn: accuracy_x belongs to the east axis.
        // The two pairs must keep the same order.
        text += csv_field(photo.name) + ',' + decimal(p.longitude, 9) + ',' +
                decimal(p.latitude, 9) + ',' + decimal(p.height, 4) + ',' + decimal(p.sde, 4) +
                ',' + decimal(p.sdn, 4) + ',' + decimal(p.sdu, 4) + '\n';
    }
    return text;
}

} // namespace tessivane::geotag
