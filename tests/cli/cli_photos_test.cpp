// Photos on the command line, on the example flight whose truth is known: the camera clock is
// GPS time + 1 h 59 min 42 s (local time UTC+02:00, 18 s off), mark 1 is a test shot without a
// photo, the photo of mark 50 was never saved, and the positioning result lacks marks 35 and 67.

#include "cli_main.hpp"
#include "cli_support.hpp"
#include "epoch_time.hpp"
#include "position_file.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>

using namespace tessivane;
using namespace tessivane::positions;
using namespace tessivane::testing;

namespace {

// Gives each test its own copy of the example flight in a temporary folder, so a run may write
// beside its input without touching the examples, and a test can compare the complete folder
// listing afterwards.
class CliPhotos : public ::testing::Test {
  protected:
    // Must stay declared before the three paths: members are initialized in declaration order, and
    // the initializers of the paths use the folder.
    temp_folder folder;
    std::string obs = folder / "photo_flight.obs";
    std::string photos = folder / "photo_flight_photos";
    std::string pos = folder / "photo_flight_events.pos";

    // The names copied here have to agree with the three paths above. The photo folder is copied
    // with default options, which take the files directly in it but not the contents of
    // subfolders.
    CliPhotos() {
        const std::filesystem::path examples = std::string(TESSIVANE_SOURCE_DIR) + "/examples";
        for (const char* name : {"photo_flight.obs", "photo_flight_events.pos"})
            std::filesystem::copy_file(examples / name, folder.path() / name);
        std::filesystem::copy(examples / "photo_flight_photos",
                              folder.path() / "photo_flight_photos");
    }
};

// Takes the line feed off each piece that still carries one, so callers can test the last field of
// a row with ends_with or compare a whole row.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::string line : lf_lines(text)) {
        if (line.ends_with('\n')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The rows of a CSV text (without its header) whose field at column equals value.
std::size_t rows_with(const std::string& text, std::size_t column, const std::string& value) {
    std::size_t count = 0;
    for (const std::string& line : lines_of(text)) {
        // Starting with one empty field makes a comma the end of a field rather than the start of
        // a row: ",,1," gives "", "", "1" and "". Quotes have no special meaning here.
        std::vector<std::string> fields(1);
        for (char c : line) {
            if (c == ',')
                fields.emplace_back();
            else
                fields.back().push_back(c);
        }
        // Adds 1 or 0. A row too short for the column does not count, and the header is not
        // skipped: it stays out only because its own field differs from the value asked for.
        count += fields.size() > column && fields[column] == value;
    }
    return count;
}

} // namespace

TEST_F(CliPhotos, EveryPhotoFindsItsMarkPastTheMissingOneAndTheMarksWithoutPhotoAreNamed) {
    const cli_result result = run_cli_with({"--photos", photos, obs});
    EXPECT_EQ(result.status, cli_warning) << result.err;
    const std::vector<std::string> rows = lines_of(result.out);
    // A header, one row for each of the 99 photos, then one for each of the two marks without a
    // photo. This puts photo n at rows[n] and the two marks at rows[100] and rows[101].
    ASSERT_EQ(rows.size(), 1u + 99u + 2u) << result.out;
    EXPECT_EQ(rows[0], "photo,photo_time,mark,mark_time,residual_seconds,status,note");
    EXPECT_EQ(rows_with(result.out, 5, "matched"), 99u);
    // Numbering goes on without a gap after the lost photo: pairing by order would be wrong here.
    EXPECT_TRUE(rows[48].starts_with("DJI_0048.JPG,2024-09-12 12:30:20.")) << rows[48];
    // The camera time less the clock offset gives the mark: 12:30:20 minus 1 h 59 min 42 s is
    // 10:30:38, mark 49. Photo 48 is one behind its mark because mark 1 has no photo.
    EXPECT_NE(rows[48].find(",49,2024-09-12 10:30:38."), std::string::npos) << rows[48];
    // From here on a photo is two behind its mark, since mark 50 has no photo either: photo 49
    // belongs to mark 51.
    EXPECT_NE(rows[49].find(",51,2024-09-12 10:30:42."), std::string::npos) << rows[49];
    EXPECT_EQ(rows[100], ",,1,2024-09-12 10:28:14.2555290,,no photo,");
    EXPECT_EQ(rows[101], ",,50,2024-09-12 10:30:40.2007670,,no photo,");
    EXPECT_TRUE(std::regex_search(
        result.err,
        std::regex("^photos: 99, matched: 99, ambiguous: 0, without mark: 0, marks without photo: "
                   "2\n"
                   "camera clock: GPS time \\+1 h 59 min 42.00[0-9] s")))
        << result.err;
    EXPECT_NE(result.err.find("mark 50 at 2024-09-12 10:30:40.2007670: no photo\n"),
              std::string::npos);
    // It writes nothing.
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"photo_flight.obs", "photo_flight_events.pos",
                                        "photo_flight_photos"}));

    // With --list the account of the marks names each mark's photo.
    const cli_result list = run_cli_with({"--photos", photos, "--list", obs});
    EXPECT_EQ(list.status, cli_warning);
    const std::vector<std::string> table = lines_of(list.out);
    // A header and 101 marks, so table[n] is the row of mark n.
    ASSERT_EQ(table.size(), 102u);
    EXPECT_TRUE(table[0].ends_with(",photo,photo_file,photo_status")) << table[0];
    EXPECT_TRUE(table[50].starts_with("50,") && table[50].ends_with(",,no photo")) << table[50];
    EXPECT_TRUE(table[51].ends_with(",DJI_0049.JPG,matched")) << table[51];
}

TEST_F(CliPhotos, GeotagGivesEveryPhotoItsOwnMarksPositionOrNamesIt) {
    cli_result result = run_cli_with({"--geotag", pos, "--photos", photos, obs});
    EXPECT_EQ(result.status, cli_warning) << result.err;
    const std::vector<std::string> rows = lines_of(result.out);
    // Of the 99 photos, the two whose marks have no solution get no row. Photo 34 belongs to mark
    // 35 and photo 65 to mark 67, so these two are named on the error stream instead.
    ASSERT_EQ(rows.size(), 1u + 97u);
    EXPECT_EQ(rows[0],
              "name,latitude,longitude,height,horizontal_accuracy,vertical_accuracy,quality,"
              "offset_north,offset_east,offset_down,height_reference");
    EXPECT_EQ(result.out.find("DJI_0034.JPG"), std::string::npos);
    EXPECT_EQ(result.out.find("DJI_0065.JPG"), std::string::npos);
    EXPECT_NE(result.err.find("DJI_0034.JPG: its mark 35 at 2024-09-12 10:30:03.4738550 was not "
                              "solved\nDJI_0065.JPG: its mark 67 at 2024-09-12 10:31:17.5223650 "
                              "was not solved\npositions given: 97 of 99 photos\n"),
              std::string::npos)
        << result.err;
    // The truth: DJI_0001-0048 belong to marks 2-49, DJI_0049-0099 to marks 51-101; each gets the
    // row at its own mark's time.
    std::vector<date_time> mark_times;
    // Event lines are told from ordinary epochs by their ending, flag 5 with 0 records. They are
    // collected in file order, so mark n stands at index n - 1.
    for (const std::string& line : lines_of(read_bytes(obs)))
        if (line.starts_with("> ") && line.ends_with("  5  0"))
            mark_times.push_back(parse_epoch_time(line));
    ASSERT_EQ(mark_times.size(), 101u);
    const std::vector<position_row> solved = read_position_file(pos);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // The digits of the name are its number: "DJI_0049.JPG" gives 49, which the next line
        // turns into mark 51.
        const int photo = std::stoi(rows[i].substr(4, 4));
        const int mark = photo <= 48 ? photo + 1 : photo + 2;
        const date_time time = mark_times[std::size_t(mark - 1)];
        const auto row = std::find_if(solved.begin(), solved.end(), [&](const position_row& r) {
            // The two files may write the same moment with different precision, so an exact
            // comparison could miss the row. For instance 03.4738550 and 03.474 differ by 0.145 ms
            // and still count as one time.
            return abs(r.time - time) <= std::chrono::milliseconds(1);
        });
        ASSERT_NE(row, solved.end()) << rows[i];
        char latitude[40];
        // Nine decimals as in the output, with a comma on both sides, so that only a complete
        // field matches and not part of a longer number.
        std::snprintf(latitude, sizeof latitude, ",%.9f,", row->latitude);
        EXPECT_NE(rows[i].find(latitude), std::string::npos) << rows[i] << " mark " << mark;
    }
    // Float solutions keep their quality.
    EXPECT_EQ(rows_with(result.out, 6, "2"), 3u);

    result = run_cli_with(
        {"--geotag", pos, "--photos", photos, "--format", "odm", "-o", folder / "geo.txt", obs});
    EXPECT_EQ(result.status, cli_warning);
    // With -o the table goes to the file and standard output stays empty.
    EXPECT_EQ(result.out, "");
    const std::vector<std::string> geo = lines_of(read_bytes(folder / "geo.txt"));
    // The coordinate system line and the same 97 photos as in the CSV.
    ASSERT_EQ(geo.size(), 98u);
    EXPECT_EQ(geo[0], "EPSG:4326");
    // Longitude comes before latitude here, the reverse of the CSV columns, followed by the
    // height, three zeros and two more numbers.
    EXPECT_TRUE(std::regex_match(geo[1], std::regex("DJI_0001\\.JPG 8\\.5[0-9]{8} 47\\.3[0-9]{8} "
                                                    "50[0-9]\\.[0-9]{4} 0 0 0 [0-9.]+ [0-9.]+")))
        << geo[1];
}

TEST_F(CliPhotos, BadInputFailsNamingTheFileAndWritesNothing) {
    // This folder exists but holds no photo, unlike "nowhere", which does not exist. Both have to
    // fail with the folder's path in the message.
    std::filesystem::create_directory(folder / "empty");
    // Baselines (rnx2rtkp -a) are no positions.
    write_bytes(folder / "baseline.pos", "%  GPST                  e-baseline(m)  n-baseline(m)  "
                                         "u-baseline(m)   Q  ns   sde(m)   sdn(m)   sdu(m)\n");
    // Failed runs are expected to name the offending path, and wrong usage to explain which
    // options belong together.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string in_err;
    } cases[] = {
        {{"--photos", folder / "nowhere", obs}, cli_failed, folder / "nowhere"},
        {{"--photos", folder / "empty", obs}, cli_failed, folder / "empty"},
        {{"--geotag", pos, "--photos", folder / "nowhere", "-o", folder / "out.csv", obs},
         cli_failed,
         folder / "nowhere"},
        {{"--geotag", folder / "baseline.pos", "--photos", photos, "-o", folder / "out.csv", obs},
         cli_failed,
         folder / "baseline.pos"},
        {{"--geotag", pos, "--photos", photos, "--format", "tiff", obs},
         cli_usage,
         "--format must be csv, odm, kml, pix4d, metashape or exif, not 'tiff'"},
        {{"--geotag", pos, obs}, cli_usage, "--geotag needs --photos DIR"},
        {{"--photos", photos, obs, obs}, cli_usage, "--photos takes one observation file"},
        {{"--format", "odm", obs}, cli_usage, "--format and --output go with --geotag"},
    };
    for (const auto& c : cases) {
        const cli_result result = run_cli_with(c.args);
        // The second argument labels a failure, so every case needs at least two arguments.
        EXPECT_EQ(result.status, c.status) << c.args[1];
        EXPECT_NE(result.err.find(c.in_err), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << c.args[1];
    }
    // Only what the fixture and this test put there. Two of the cases ask for out.csv, so this
    // also shows that a failed run leaves no output file behind.
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"baseline.pos", "empty", "photo_flight.obs",
                                        "photo_flight_events.pos", "photo_flight_photos"}));
}
