// --geotag and --photos on inputs that once gave wrong or silent results: heights no output can
// hold, a copies folder inside the photos folder and an earlier run's copies among the photos, an
// MRK file given to --photos in place of the observation file.

#include "cli_main.hpp"
#include "cli_support.hpp"
#include "geotag_flight.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

flight_plan plan_of(int marks) {
    flight_plan plan;
    plan.marks = marks;
    return plan;
}

// The photo and mark columns of --photos' table, for the rows of photos.
std::map<std::string, std::string> marks_of_photos(const std::string& table) {
    std::map<std::string, std::string> marks;
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line); // the header row
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, ',');)
            fields.push_back(field);
        if (fields.size() > 5 && !fields[0].empty()) marks[fields[0]] = fields[2] + " " + fields[5];
    }
    return marks;
}

} // namespace

// Heights no output can hold (beyond 4000 km, as the geotagged copies bound them) leave their
// photos out of every output, each named; the others are written.
TEST(GeotagInputs, AbsurdHeightsLeaveTheirPhotosOutOfEveryOutputNamed) {
    temp_folder folder;
    const made_flight flight = make_flight(folder.path(), plan_of(8));
    std::string pos = read_bytes(flight.positions);
    const struct {
        const char *written, *absurd;
    } heights[] = {{"   503.0000   ", "   1e300   "},
                   {"   504.0000   ", "   1000000000.0   "},
                   {"   505.0000   ", "   -7000000.0   "}};
    for (const auto& h : heights) {
        const std::size_t at = pos.find(h.written);
        ASSERT_NE(at, std::string::npos) << h.written;
        pos.replace(at, std::string(h.written).size(), h.absurd);
    }
    write_bytes(flight.positions, pos);
    for (const char* format : {"csv", "odm", "pix4d", "metashape", "kml"}) {
        SCOPED_TRACE(format);
        const std::string output = folder / (std::string("out.") + format);
        const cli_result result =
            run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, "--format",
                          format, "-o", output, flight.observation});
        EXPECT_EQ(result.status, cli_warning) << result.err;
        const std::string written = read_bytes(output);
        for (const char* absurd : {"nan", "1000000000", "7000000"})
            EXPECT_EQ(written.find(absurd), std::string::npos) << absurd << "\n" << written;
        for (const char* photo : {"DJI_0003.JPG", "DJI_0004.JPG", "DJI_0005.JPG"}) {
            EXPECT_NE(result.err.find(std::string(photo) +
                                      ": the position at its mark cannot be written: the height "
                                      "is out of range"),
                      std::string::npos)
                << result.err;
            if (std::string_view(format) != "kml") {
                EXPECT_EQ(written.find(photo), std::string::npos) << written;
            }
        }
        EXPECT_NE(written.find("DJI_0006.JPG"), std::string::npos) << written;
        EXPECT_NE(result.err.find("positions given: 5 of 8 photos"), std::string::npos)
            << result.err;
    }
}

// The copies' folder inside the photos folder would be read as photos by every later run on it:
// refused before anything is written.
TEST(GeotagInputs, ACopiesFolderInsideThePhotosFolderIsRefused) {
    temp_folder folder;
    const made_flight flight = make_flight(folder.path(), plan_of(6));
    for (const std::string inside : {"geotagged", "./a/b", "sub/../geotagged"}) {
        SCOPED_TRACE(inside);
        const std::string output = flight.photos + "/" + inside;
        const cli_result result =
            run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, "--format",
                          "exif", "-o", output, flight.observation});
        EXPECT_EQ(result.status, cli_failed) << result.err;
        EXPECT_NE(result.err.find("the folder for the geotagged copies, " + output +
                                  ", lies inside the photos folder " + flight.photos +
                                  ": every later run on it would read each photo twice; give a "
                                  "folder outside it with -o"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(files_in(flight.photos).size(), 6u);
    }
}

// Copies of an earlier run moved among the photos: the matching finds each photo twice, and the
// summary and the warning say where the copies are.
TEST(GeotagInputs, CopiesOfAnEarlierRunAmongThePhotosAreNamed) {
    temp_folder folder;
    const made_flight flight = make_flight(folder.path(), plan_of(6));
    ASSERT_EQ(run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, "--format",
                            "exif", "-o", folder / "geotagged", flight.observation})
                  .status,
              cli_finished);
    std::filesystem::rename(folder / "geotagged", flight.photos + "/geotagged");
    const std::string said = "photos read twice: geotagged holds 6 photos of the same name and "
                             "time as photos of the folder (copies of an earlier run?): keep "
                             "copies out of the photos folder";
    const cli_result matching = run_cli_with({"--photos", flight.photos, flight.observation});
    EXPECT_NE(matching.err.find(said), std::string::npos) << matching.err;
    const cli_result geotag =
        run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, flight.observation});
    EXPECT_EQ(geotag.status, cli_warning);
    EXPECT_NE(geotag.err.find(said), std::string::npos) << geotag.err;
}

// --photos with a Timestamp.MRK in place of the observation file pairs the photos with its
// exposures as --geotag does; what goes only with an observation file is refused saying so.
TEST(GeotagInputs, PhotosWithAnMrkPairThePhotosWithItsExposures) {
    temp_folder folder;
    const made_flight flight = make_flight(folder.path(), plan_of(10));
    std::string mrk;
    for (int n = 1; n <= 10; ++n)
        mrk += mrk_line(n, flight.mark_times[std::size_t(n - 1)], 10, 20, 150);
    const std::string mrk_path = folder / "flight_Timestamp.MRK";
    write_bytes(mrk_path, mrk);
    const cli_result result = run_cli_with({"--photos", flight.photos, mrk_path});
    EXPECT_EQ(result.status, cli_finished) << result.err;
    EXPECT_EQ(result.err.find("observation file"), std::string::npos) << result.err;
    const auto marks = marks_of_photos(result.out);
    ASSERT_EQ(marks.size(), 10u) << result.out;
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(marks.at(flight.photo_name[std::size_t(n - 1)]), std::to_string(n) + " matched");
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"flight.obs", "flight_Timestamp.MRK", "flight_events.pos",
                                        "photos"}));
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"-t", "250"}, std::vector<std::string>{"--list"},
          std::vector<std::string>{"-f", mrk_path}}) {
        std::vector<std::string> args = {"--photos", flight.photos};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(mrk_path);
        const cli_result refused = run_cli_with(args);
        EXPECT_EQ(refused.status, cli_usage) << extra[0];
        EXPECT_NE(refused.err.find(extra[0] + " does not go with an MRK file given to --photos: "
                                              "its exposures pair with the photos as they are"),
                  std::string::npos)
            << refused.err;
    }
}
