#pragma once

#include "exif_reader.hpp"
#include "photo_step.hpp"

#include <string>
#include <vector>

namespace tessivane::geotag {

struct photo_report;

// The photo step of a run with a folder of photos: reads the folder before the run writes,
// keeps NAME_photos.csv off the run's files, and after the run matches the photos with its
// events, writes the table and reports in the pane.
class photos_after_run final : public photo_step {
  public:
    // The photos of folder; the matching goes to result too, where one is given.
    explicit photos_after_run(std::string folder, photo_report* result = nullptr);

    // The folder as it was given.
    const std::string& folder() const { return folder_; }

    void read_photos() override;
    void refuse_table_over(const std::string& observation_path,
                           const std::vector<run_file>& files) override;
    void report(status_pane& pane, bool write_files, const mark_account& account) override;

  private:
    std::string folder_;
    photo_report* result_;
    std::vector<metadata::photo_time> photos_;
};

} // namespace tessivane::geotag
