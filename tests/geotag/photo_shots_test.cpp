// Which camera took a photo and which shot its file belongs to, as the matching is given them, and
// the outputs of photos read from subfolders and of shots saved as several files.

#include "geotag_writing.hpp"
#include "photo_geotag.hpp"
#include "photo_report.hpp"
#include "photo_shots.hpp"
#include "reference_file.hpp"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::geotag;
using namespace tessivane::matching;
using namespace std::chrono;

namespace {

// The time is left unset, which makes a photo without a readable time unless the test sets one.
metadata::photo_time photo_of(std::string name, std::string make = "", std::string model = "",
                              std::string serial = "") {
    metadata::photo_time photo;
    photo.file_name = std::move(name);
    photo.camera_make = std::move(make);
    photo.camera_model = std::move(model);
    photo.camera_serial = std::move(serial);
    return photo;
}

} // namespace

// With a serial number the file name plays no part, so a renamed photo stays with its camera.
// Without one the name prefix tells two cameras of the same model apart, as DJI_ and CAM2_ do
// here. The subfolder never enters the key, and a make that the model already begins with is not
// repeated: "Canon EOS 5D Mark IV", not "Canon Canon EOS 5D Mark IV".
TEST(PhotoShots, TheCameraIsItsSerialNumberOrElseItsNamePrefix) {
    struct camera_case {
        metadata::photo_time photo;
        const char* camera;
    };
    const std::vector<camera_case> cases = {
        {photo_of("DJI_0042.JPG", "DJI", "FC6310"), "DJI FC6310 DJI_"},
        {photo_of("101MEDIA/DJI_0042.JPG", "DJI", "FC6310"), "DJI FC6310 DJI_"},
        {photo_of("CAM2_0007.jpg", "DJI", "FC6310"), "DJI FC6310 CAM2_"},
        {photo_of("DSC01234.ARW", "SONY", "ILCE-5100", "12345"), "SONY ILCE-5100 serial 12345"},
        {photo_of("renamed_7.JPG", "SONY", "ILCE-5100", "12345"), "SONY ILCE-5100 serial 12345"},
        {photo_of("IMG_0001.CR2", "Canon", "Canon EOS 5D Mark IV", "0420"),
         "Canon EOS 5D Mark IV serial 0420"},
        {photo_of("IMG_0001.JPG", "", "", "0420"), "serial 0420"},
        {photo_of("IMG_0001.JPG", "", "X5"), "X5 IMG_"},
        {photo_of("IMG_0001.JPG"), "IMG_"},
        {photo_of("0001.JPG"), ""},
    };
    for (const camera_case& c : cases)
        EXPECT_EQ(camera_of(c.photo), c.camera) << c.photo.file_name;
}

TEST(PhotoShots, NamePrefixNumberAndShotOfAFileName) {
    struct name_case {
        const char* name;
        // The text before the last run of digits in the file name, in its own case; empty where
        // the name has no digits.
        const char* prefix;
        // Set only where digits end the name before its extension, so "DJI_0002 - Copy" has none.
        // Of a longer run the last 15 digits count: 1234567890123456789 gives 567890123456789.
        std::optional<long long> number;
        // The path in lower case without its extension, which joins a JPG and a DNG of one name.
        // The subfolder stays in it, so DJI_0001 in 100MEDIA and in 101MEDIA are two shots.
        const char* shot;
    };
    const std::vector<name_case> cases = {
        {"DJI_0042.JPG", "DJI_", 42, "dji_0042"},
        {"100MEDIA/DJI_0001.JPG", "DJI_", 1, "100media/dji_0001"},
        {"100MEDIA/DJI_0001.DNG", "DJI_", 1, "100media/dji_0001"},
        {"100MEDIA/dji_0001.jpg", "dji_", 1, "100media/dji_0001"},
        {"101MEDIA/DJI_0001.JPG", "DJI_", 1, "101media/dji_0001"},
        {"CAM2_0007.jpg", "CAM2_", 7, "cam2_0007"},
        {"archive.2024.jpg", "archive.", 2024, "archive.2024"},
        {"v1.2/photo.jpg", "", std::nullopt, "v1.2/photo"},
        {"DJI_0002 - Copy.JPG", "DJI_", std::nullopt, "dji_0002 - copy"},
        {"1234567890123456789.jpg", "", 567890123456789, "1234567890123456789"},
        {"noending", "", std::nullopt, "noending"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(name_prefix_of(c.name), c.prefix);
        EXPECT_EQ(photo_number_of(c.name), c.number);
        EXPECT_EQ(shot_of(c.name), c.shot);
    }
}

// The photos with a time, in order, each with its keys; the files of one shot share theirs.
TEST(PhotoShots, TheShotListKeepsThePhotosWithATimeAndTheirKeys) {
    const date_time t = make_date_time(2024, 5, 7, 10, 0, 0, 0);
    std::vector<metadata::photo_time> photos = {
        photo_of("100MEDIA/DJI_0001.JPG", "DJI", "FC6310"),
        photo_of("100MEDIA/DJI_0001.DNG", "DJI", "FC6310"),
        photo_of("100MEDIA/broken.jpg"),
        photo_of("DSC00002.ARW", "SONY", "ILCE-5100", "12345"),
    };
    // Photo 2, broken.jpg, gets no time here and must therefore be missing from the list.
    photos[0].time = photos[1].time = t;
    photos[0].has_subseconds = photos[1].has_subseconds = true;
    photos[3].time = t + seconds(2);
    // The stale 99 shows that the call replaces what the vector held and does not append to it.
    std::vector<std::size_t> readable = {99};
    const std::vector<photo_shot> shots = photo_shots_of(photos, readable);
    // These are indexes into photos, one for each shot in the same order: shots[2] belongs to
    // photos[3], as readable[2] says.
    EXPECT_EQ(readable, (std::vector<std::size_t>{0, 1, 3}));
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].camera, "DJI FC6310 DJI_");
    EXPECT_EQ(shots[0].camera, shots[1].camera);
    EXPECT_EQ(shots[0].shot, "100media/dji_0001");
    EXPECT_EQ(shots[0].shot, shots[1].shot);
    EXPECT_EQ(shots[1].camera_time, t);
    EXPECT_TRUE(shots[1].has_subseconds);
    EXPECT_EQ(shots[1].number, 1);
    EXPECT_EQ(shots[2].camera, "SONY ILCE-5100 serial 12345");
    EXPECT_EQ(shots[2].shot, "dsc00002");
    EXPECT_EQ(shots[2].camera_time, t + seconds(2));
    EXPECT_FALSE(shots[2].has_subseconds);
}

namespace {

// Photos in two subfolders, a JPEG and a DNG among them, each 2 s after the one before and each
// with its mark; a row at every mark.
struct subfolder_flight {
    photo_report report;
    mark_positions positions;

    subfolder_flight() {
        const std::vector<std::string> names = {"100MEDIA/DJI_0998.JPG", "100MEDIA/DJI_0999.DNG",
                                                "100MEDIA/DJI_0999.JPG", "101MEDIA/DJI_0001.JPG"};
        const date_time start = make_date_time(2024, 5, 7, 9, 0, 0, 250'000);
        std::vector<metadata::photo_time> photos;
        std::vector<camera_mark> marks;
        for (std::size_t k = 0; k < names.size(); ++k) {
            // The added term grows with the square of k, so the gaps are 2.137, 2.411 and 2.685 s.
            // With equal gaps a pairing shifted by one shot could fit as well and leave photos
            // ambiguous.
            const date_time trigger = start + seconds(2 * k) + milliseconds(137 * k * k);
            marks.push_back({int(k + 1), trigger, {}, "000"});
            metadata::photo_time p = photo_of(names[k], "DJI", "FC6310");
            // The same 2 h and 3 ms for every photo, so a single camera clock offset explains them
            // all.
            p.time = trigger + hours(2) + milliseconds(3);
            p.has_subseconds = true;
            p.tag = "DateTimeOriginal";
            photos.push_back(p);
        }
        report = match_photos_with_marks(std::move(photos), std::move(marks));
        // The marks were moved into the matching, so they are read back from the report. Row i of
        // at_mark belongs to mark i of that list, and the order must stay so.
        for (const camera_mark& mark : report.marks) {
            positions::position_row row;
            row.time = mark.time;
            // The latitude carries the mark's number: mark 3 lies at 47.00003, written as
            // 47.0000300 in the CSV. The checks below can thus read from an output which mark
            // placed a photo.
            row.latitude = 47 + mark.number / 100000.0;
            positions.at_mark.push_back(row);
        }
        positions.rows = positions.rows_at_marks = report.marks.size();
    }
};

} // namespace

// Every output names each file with its subfolder; the summary and the pane say which subfolders
// were read.
TEST(PhotoShots, OutputsNameEachFileWithItsSubfolder) {
    const subfolder_flight flight;
    // The checks below need every photo on its own mark, so the test stops here if the matching
    // gave anything else.
    ASSERT_EQ(flight.report.match.summary.matched, 4u);
    const std::string table = photo_table_text(flight.report);
    // The line break in front and the comma behind tie each name to the whole first column; a name
    // without its subfolder would not be found.
    for (const char* name : {"\n100MEDIA/DJI_0998.JPG,", "\n100MEDIA/DJI_0999.DNG,",
                             "\n100MEDIA/DJI_0999.JPG,", "\n101MEDIA/DJI_0001.JPG,"})
        EXPECT_NE(table.find(name), std::string::npos) << name << "\n" << table;
    // The subfolder line stands between the pane line and the camera clock, and names 100MEDIA
    // once although three files come from it.
    EXPECT_TRUE(
        photo_summary_text(flight.report)
            .starts_with(photo_pane_line(flight.report) +
                         "\nphotos read from subfolders: 100MEDIA, 101MEDIA\ncamera clock: "))
        << photo_summary_text(flight.report);

    const geotag_result result = geotag_photos(flight.report, flight.positions);
    EXPECT_EQ(result.placed, 4u);
    const std::string csv = reference_csv_text(result.positions);
    // Name and latitude are searched as one text, which ties each file to its own mark's row.
    for (const char* row :
         {"\n100MEDIA/DJI_0998.JPG,47.0000100", "\n100MEDIA/DJI_0999.DNG,47.0000200",
          "\n100MEDIA/DJI_0999.JPG,47.0000300", "\n101MEDIA/DJI_0001.JPG,47.0000400"})
        EXPECT_NE(csv.find(row), std::string::npos) << row << "\n" << csv;
    std::vector<std::string> kml_names;
    for (const kml_photo& photo : kml_photos_of(flight.report, result))
        kml_names.push_back(photo.name);
    EXPECT_EQ(kml_names,
              (std::vector<std::string>{"100MEDIA/DJI_0998.JPG", "100MEDIA/DJI_0999.DNG",
                                        "100MEDIA/DJI_0999.JPG", "101MEDIA/DJI_0001.JPG"}));
}

// The files of one shot given one mark each get its position and each keep their row; the account
// table names both at that mark.
TEST(PhotoShots, BothFilesOfAShotOnOneMarkGetItsPosition) {
    // Not const, unlike in the test above, because the pairing is changed before the geotagging.
    subfolder_flight flight;
    photo_report& report = flight.report;
    // As the matching pairs a shot's files: the DNG (photo 1) on the JPEG's mark 3.
    for (photo_match_row& row : report.match.photos)
        if (row.photo == 1) row.mark = 3;
    // The geotagging goes by the changed row: photo 1 moves from mark 2 at 47.00002 to mark 3 at
    // 47.00003. Row.photo counts from 0 and row.mark is the mark's number, which starts at 1.
    const geotag_result result = geotag_photos(report, flight.positions);
    ASSERT_EQ(result.positions.size(), 4u);
    // Both positions are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(result.positions[1].position && result.positions[2].position);
    EXPECT_EQ(result.positions[1].name, "100MEDIA/DJI_0999.DNG");
    EXPECT_EQ(result.positions[2].name, "100MEDIA/DJI_0999.JPG");
    // Equal latitudes alone would also pass with both files on a wrong mark; the CSV checks below
    // pin them to mark 3.
    EXPECT_EQ(result.positions[1].position->latitude, result.positions[2].position->latitude);
    EXPECT_EQ(result.positions[1].mark_index, result.positions[2].mark_index);
    const std::string csv = reference_csv_text(result.positions);
    EXPECT_NE(csv.find("\n100MEDIA/DJI_0999.DNG,47.0000300"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n100MEDIA/DJI_0999.JPG,47.0000300"), std::string::npos) << csv;
    // The map is keyed by mark number, and at() throws if mark 3 has no entry. Files sharing a
    // mark are joined with a semicolon in the order of the photos.
    EXPECT_EQ(photos_by_mark(report).at(3).first, "100MEDIA/DJI_0999.DNG; 100MEDIA/DJI_0999.JPG");
}
