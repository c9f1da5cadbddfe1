/*
 * Carries the positions of a geotagging into its outputs: photos for the KML file and geotagged
 * copies of the JPEG photos. The fitness check, the KML photos and the copies share
 * geotag_position_of, so a position is judged in the same form in which it is written.
 * leave_out_unwritable_positions changes the result in place, and whatever is made from the result
 * afterwards sees those photos as unplaced.
 */
#include "geotag_writing.hpp"

#include "geotagged_copy.hpp"
#include "geotagged_jpeg.hpp"
#include "native_path.hpp"
#include "photo_folder.hpp"

#include <cstdio>
#include <stdexcept>

namespace tessivane::geotag {

metadata::geotag_position geotag_position_of(const positions::position_row& row) {
    metadata::geotag_position position;
    position.latitude = row.latitude;
    position.longitude = row.longitude;
    position.height = row.height;
    position.sdn = row.sdn;
    position.sde = row.sde;
    position.sdu = row.sdu;
    position.quality = row.quality;
    position.gps_time = row.time;
    position.satellites = row.satellites;
    return position;
}

void leave_out_unwritable_positions(geotag_result& result) {
    for (photo_position& photo : result.positions) {
        if (!photo.position) continue;
        const auto unfit = metadata::why_position_is_unfit(geotag_position_of(*photo.position));
        if (!unfit) continue;
        result.unsolved.push_back(photo.name +
                                  ": the position at its mark cannot be written: " + *unfit);
        // Only the position goes; the entry stays, because kml_photos_of pairs result.positions
        // with report.photos by index.
        photo.position.reset();
        --result.placed;
        ++result.unwritable;
    }
}

std::vector<kml_photo> kml_photos_of(const photo_report& report, const geotag_result& result) {
    std::vector<kml_photo> photos;
    photos.reserve(report.photos.size());
    for (std::size_t i = 0; i < report.photos.size(); ++i) {
        kml_photo photo;
        photo.name = report.photos[i].file_name;
        // Each photo starts as unreadable. The loop over the match rows overwrites this for the
        // photos that have one, so a photo without a match row keeps it.
        photo.status = std::string(matching::match_status_text(matching::match_status::unreadable));
        if (i < result.positions.size() && result.positions[i].position)
            photo.position = geotag::geotag_position_of(*result.positions[i].position);
        photos.push_back(std::move(photo));
    }
    for (const matching::photo_match_row& row : report.match.photos) {
        // row.photo counts the readable photos only. report.readable turns it into an index of
        // report.photos, the order in which photos was filled above.
        kml_photo& photo = photos[report.readable[row.photo]];
        photo.mark = row.mark ? std::to_string(*row.mark) : "";
        photo.residual = row.residual ? residual_seconds_text(*row.residual) : "";
        photo.status = std::string(match_status_text(row.status));
    }
    return photos;
}

geotag_written write_geotagged_copies(const std::string& folder, const std::string& photos_folder,
                                      const geotag_result& result) {
    metadata::prepare_copy_folder(path_of(folder), path_of(photos_folder));
    geotag_written written;
    std::size_t copies = 0;
    for (const photo_position& photo : result.positions) {
        if (!photo.position) continue;
        if (!metadata::is_jpeg_file_name(photo.name)) {
            written.refused.push_back(photo.name +
                                      ": a TIFF-based photo; copies are made of JPEG photos only");
            continue;
        }
        try {
            const std::string note = metadata::write_geotagged_copy(
                path_of(photos_folder) / path_of(photo.name), path_of(folder),
                geotag::geotag_position_of(*photo.position), photo.name);
            if (!note.empty()) written.notes.push_back(photo.name + ": " + note);
            // Counted once the writer has returned, so the line in where gives the copies made,
            // not the photos placed: ten placed photos with one TIFF and one refusal give 8.
            ++copies;
        } catch (const std::runtime_error& e) {
            // The writer names the photo when it refuses it; anything else ends the run.
            const std::string reason = e.what();
            // The prefix is tested with the same name that was handed to the writer, so the
            // message already has the "NAME: reason" form of refused. When the error is passed on
            // instead, the copies made so far are not removed here.
            if (!reason.starts_with(photo.name + ": ")) throw;
            written.refused.push_back(reason);
        }
    }
    // Exif readers call the height above sea level; the .pos gives it over the ellipsoid.
    written.where = "geotagged copies of " + std::to_string(copies) + " photos written to " +
                    folder + copy_heights_text;
    return written;
}

} // namespace tessivane::geotag
