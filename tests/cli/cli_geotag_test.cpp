// --geotag on flights made with their truth: each photo gets the row of its own mark or is
// named, whatever rows the positioning result lacks; the outputs it refuses; the positioning
// results it stops at without writing.

#include "cli_main.hpp"
#include "cli_support.hpp"
#include "geotag_flight.hpp"
#include "photo_bytes.hpp"
#include "position_file.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace tessivane;
using namespace tessivane::positions;
using namespace tessivane::testing;

namespace {

// The reference CSV's rows: photo name to latitude.
std::map<std::string, double> latitudes_of(const std::string& csv) {
    std::map<std::string, double> latitudes;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line); // the header row
    while (std::getline(lines, line)) {
        const std::size_t comma = line.find(',');
        latitudes[line.substr(0, comma)] = std::stod(line.substr(comma + 1));
    }
    return latitudes;
}

// The mark a latitude belongs to.
int mark_of(double latitude) {
    return int(std::lround((latitude - 47.0) * 100000.0));
}

struct flight_case {
    const char* name;
    flight_plan plan;
};

void PrintTo(const flight_case& c, std::ostream* os) {
    *os << c.name;
}

class GeotagFlight : public ::testing::TestWithParam<flight_case> {};

// Every photo in the reference file has its own mark's row; every other photo is named, a photo
// whose mark was not solved with that mark; every row at no mark is named.
TEST_P(GeotagFlight, EveryPhotoGetsItsOwnMarksRowOrIsNamed) {
    temp_folder folder;
    const flight_plan& plan = GetParam().plan;
    const made_flight flight = make_flight(folder.path(), plan);
    const cli_result result =
        run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, flight.observation});
    ASSERT_NE(result.status, cli_failed) << result.err;
    const std::map<std::string, double> placed = latitudes_of(result.out);
    std::size_t decided = 0;
    for (int n = 1; n <= plan.marks; ++n) {
        const std::string& photo = flight.photo_name[std::size_t(n - 1)];
        if (photo.empty()) continue;
        const auto row = placed.find(photo);
        if (row != placed.end()) {
            EXPECT_EQ(mark_of(row->second), n) << photo << " has another mark's position";
            EXPECT_FALSE(plan.unsolved.count(n)) << photo;
            ++decided;
        } else if (plan.unsolved.count(n)) {
            EXPECT_NE(result.err.find(photo + ": its mark " + std::to_string(n) + " at "),
                      std::string::npos)
                << photo << "\n"
                << result.err;
        } else {
            EXPECT_NE(result.err.find("photo " + photo + ": "), std::string::npos)
                << photo << " is neither placed nor named\n"
                << result.err;
        }
    }
    // With sub-seconds the data decide every photo.
    const std::size_t photos = std::size_t(plan.marks) - plan.without_photo.size();
    std::size_t unsolved_with_photo = 0;
    for (int n : plan.unsolved)
        unsolved_with_photo += !plan.without_photo.count(n);
    if (plan.subseconds) {
        EXPECT_EQ(decided, photos - unsolved_with_photo) << result.err;
    }
    EXPECT_NE(result.err.find("positions given: " + std::to_string(decided) + " of " +
                              std::to_string(photos) + " photos\n"),
              std::string::npos)
        << result.err;
    std::size_t named_rows = 0;
    for (std::size_t at = result.err.find("lies at no time mark"); at != std::string::npos;
         at = result.err.find("lies at no time mark", at + 1))
        ++named_rows;
    EXPECT_EQ(named_rows, std::size_t(plan.rows_at_no_mark));
    const bool complete = decided == photos && plan.rows_at_no_mark == 0 &&
                          plan.without_photo.empty() && plan.unsolved.empty();
    EXPECT_EQ(result.status, complete ? cli_finished : cli_warning) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Geotag, GeotagFlight,
    ::testing::Values(flight_case{"every_mark_solved",
                                  {40,
                                   std::chrono::milliseconds(2000),
                                   std::chrono::milliseconds(0),
                                   true,
                                   std::chrono::seconds(7182),
                                   {},
                                   {},
                                   0}},
                      flight_case{"rows_missing_at_one_second_intervals",
                                  {120,
                                   std::chrono::milliseconds(1000),
                                   std::chrono::milliseconds(200),
                                   true,
                                   std::chrono::seconds(7182),
                                   {1, 77},
                                   {1, 10, 11, 12, 57, 119, 120},
                                   0}},
                      flight_case{"first_and_last_rows_missing_and_rows_between_marks",
                                  {80,
                                   std::chrono::milliseconds(2000),
                                   std::chrono::milliseconds(300),
                                   true,
                                   std::chrono::seconds(-3600 * 5 + 18),
                                   {},
                                   {1, 80},
                                   3}},
                      flight_case{"whole_seconds_at_two_to_three_seconds",
                                  {60,
                                   std::chrono::milliseconds(2000),
                                   std::chrono::milliseconds(1000),
                                   false,
                                   std::chrono::seconds(7182),
                                   {},
                                   {5, 40},
                                   0}}),
    [](const ::testing::TestParamInfo<flight_case>& info) { return info.param.name; });

} // namespace

namespace {

flight_plan small_plan() {
    flight_plan plan;
    plan.marks = 20;
    return plan;
}

class GeotagOutput : public ::testing::Test {
  protected:
    temp_folder folder;
    made_flight flight = make_flight(folder.path(), small_plan());

    cli_result geotag_to(const std::string& output) {
        return run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, "-o", output,
                             flight.observation});
    }
};

} // namespace

TEST_F(GeotagOutput, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    const std::string photo = flight.photos + "/DJI_0001.JPG";
    const std::string photo_bytes = read_bytes(photo);
    const std::string pos_bytes = read_bytes(flight.positions);
    const std::string obs_bytes = read_bytes(flight.observation);
    const struct {
        std::string output;
        const char* role;
    } cases[] = {
        {flight.positions, "the positioning result"},
        {folder / "photos/../flight_events.pos", "the positioning result"},
        {flight.observation, "the observation file"},
        {photo, "the photo DJI_0001.JPG"},
        {folder / "photos/./DJI_0001.JPG", "the photo DJI_0001.JPG"},
        {flight.photos, "the photos folder"},
    };
    for (const auto& c : cases) {
        const cli_result result = geotag_to(c.output);
        EXPECT_EQ(result.status, cli_failed) << c.output;
        EXPECT_NE(result.err.find("would replace"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.role), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(read_bytes(photo), photo_bytes);
    EXPECT_EQ(read_bytes(flight.positions), pos_bytes);
    EXPECT_EQ(read_bytes(flight.observation), obs_bytes);
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"flight.obs", "flight_events.pos", "photos"}));

    // An unrelated file is replaced as asked.
    write_bytes(folder / "old.csv", "old\n");
    EXPECT_EQ(geotag_to(folder / "old.csv").status, cli_finished);
    EXPECT_TRUE(read_bytes(folder / "old.csv").starts_with("name,latitude,"));
}

TEST_F(GeotagOutput, TheFileHasThePlatformsLineEndsAndDashIsStandardOutput) {
    const cli_result to_stdout =
        run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, flight.observation});
    ASSERT_EQ(to_stdout.status, cli_finished) << to_stdout.err;
    EXPECT_EQ(latitudes_of(to_stdout.out).size(), 20u);
    for (const char* format : {"csv", "odm"}) {
        const cli_result to_file =
            run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, "--format",
                          format, "-o", folder / "ref.txt", flight.observation});
        const cli_result dash =
            run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, "--format",
                          format, "-o", "-", flight.observation});
        EXPECT_EQ(to_file.status, cli_finished);
        EXPECT_EQ(dash.status, cli_finished);
        EXPECT_NE(dash.out, "");
        EXPECT_EQ(read_bytes(folder / "ref.txt"), native_text(dash.out)) << format;
    }
    EXPECT_FALSE(std::filesystem::exists("-"));
}

TEST_F(GeotagOutput, APhotoNameWithABlankIsLeftOutOfGeoTxtAndNamed) {
    std::filesystem::rename(flight.photos + "/DJI_0002.JPG",
                            flight.photos + "/DJI_0002 - Copy.JPG");
    const cli_result result =
        run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, "--format", "odm",
                      "-o", folder / "geo.txt", flight.observation});
    EXPECT_EQ(result.status, cli_warning) << result.err;
    EXPECT_NE(result.err.find("DJI_0002 - Copy.JPG: its name holds a blank, which geo.txt cannot "
                              "hold: left out\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("OpenDroneMap's geo.txt of 19 photos written to "), std::string::npos)
        << result.err;
    const std::string geo = read_bytes(folder / "geo.txt");
    EXPECT_EQ(std::count(geo.begin(), geo.end(), '\n'), 20) << geo;
    EXPECT_EQ(geo.find("DJI_0002"), std::string::npos) << geo;
    EXPECT_NE(geo.find("DJI_0003.JPG "), std::string::npos) << geo;
}

#ifndef _WIN32
TEST_F(GeotagOutput, ASymbolicLinkOrFifoIsRefusedAndStaysAsItWas) {
    write_bytes(folder / "target.csv", "kept\n");
    std::filesystem::create_symlink(folder / "target.csv", folder / "link.csv");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    for (const std::string name : {"link.csv", "fifo"}) {
        const cli_result result = geotag_to(folder / name);
        EXPECT_EQ(result.status, cli_failed) << name;
        EXPECT_NE(result.err.find("is a " + std::string(name == "fifo" ? "FIFO" : "symbolic")),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("- for standard output"), std::string::npos) << result.err;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.csv"));
    EXPECT_EQ(read_bytes(folder / "target.csv"), "kept\n");
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "fifo"));
}
#endif

struct stopping_case {
    const char* name;
    std::string positions; // the text of the positioning result; @ stands for the flight's rows
    const char* warning;   // words of the warning
};

void PrintTo(const stopping_case& c, std::ostream* os) {
    *os << c.name;
}

class GeotagStops : public ::testing::TestWithParam<stopping_case> {};

// A positioning result that places nothing stops with a warning and writes nothing, not even
// over an older output.
TEST_P(GeotagStops, WithAWarningAndWritesNothing) {
    temp_folder folder;
    const made_flight flight = make_flight(folder.path(), small_plan());
    write_bytes(flight.positions, GetParam().positions);
    write_bytes(folder / "ref.csv", "older\n");
    const cli_result result = run_cli_with({"--geotag", flight.positions, "--photos", flight.photos,
                                            "-o", folder / "ref.csv", flight.observation});
    EXPECT_EQ(result.status, cli_warning);
    EXPECT_TRUE(result.err.starts_with("warning: " + flight.positions)) << result.err;
    EXPECT_NE(result.err.find(GetParam().warning), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(read_bytes(folder / "ref.csv"), "older\n");
}

std::string trajectory(int rows, std::chrono::milliseconds step, int gap_every, int hour = 10) {
    std::string text = pos_header();
    date_time at = make_date_time(2024, 9, 12, hour, 0, 0, 0);
    for (int i = 0; i < rows; ++i, at += step)
        if (gap_every == 0 || i % gap_every != 0) text += pos_row(at, 0);
    return text;
}

// A 5 Hz trajectory over the flight whose rows n and n + 1 (lines n + 3 and n + 4) trade places.
std::string trajectory_with_rows_swapped(std::size_t n) {
    std::istringstream in(trajectory(2000, std::chrono::milliseconds(200), 0));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    std::swap(lines[n + 2], lines[n + 3]);
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Geotag, GeotagStops,
    ::testing::Values(
        stopping_case{"empty", "", "holds no position rows"},
        stopping_case{"header_only", pos_header(), "holds no position rows"},
        stopping_case{"another_day",
                      pos_header() + pos_row(make_date_time(2024, 9, 13, 10, 0, 5, 123456), 1) +
                          pos_row(make_date_time(2024, 9, 13, 10, 0, 7, 124000), 2),
                      ": none of its 2 rows (2024-09-13 10:00:05.123000 to "},
        stopping_case{"rows_out_of_time_order", trajectory_with_rows_swapped(100),
                      ": 1 rows of its trajectory lie no later than the row before them (the "
                      "first at line 104): the rows must follow each other in time"},
        stopping_case{"trajectory_of_another_hour",
                      trajectory(2000, std::chrono::milliseconds(200), 0, 12),
                      "holds a trajectory of 2000 rows, one every 0.2 s (2024-09-12 "
                      "12:00:00.000000 to 2024-09-12 12:06:39.800000), and no photo matched with "
                      "a time mark between two of its epochs"}),
    [](const ::testing::TestParamInfo<stopping_case>& info) { return info.param.name; });

// A whole trajectory in place of the positions at the marks: each photo gets the position
// between the epochs around its mark (the latitude grows with time, a line interpolation keeps),
// or is named with the gap its mark lies in, when an epoch is missing within 1.5 intervals.
TEST(GeotagTrajectory, EachPhotoGetsThePositionBetweenTheEpochsAroundItsMark) {
    using namespace std::chrono;
    const struct {
        milliseconds step;
        int gap_every; // every so many epochs one is missing
    } cases[] = {{milliseconds(200), 0}, {milliseconds(1000), 4}, {milliseconds(500), 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step.count());
        temp_folder folder;
        const made_flight flight = make_flight(folder.path(), small_plan());
        const date_time base = flight.mark_times.front() - seconds(5);
        const auto latitude_at = [&](date_time t) {
            return 47.0 + double((t - base).count()) * 1e-12;
        };
        std::string text = pos_header();
        std::set<long long> present;
        int rows = 0;
        for (long long i = 0; base + c.step * i < flight.mark_times.back() + seconds(5); ++i) {
            if (c.gap_every != 0 && i % c.gap_every == 2) continue;
            present.insert(i);
            char row[200];
            std::snprintf(row, sizeof row,
                          "%s   %.9f    8.540196806   500.0000   1  12   0.0071   0.0072   "
                          "0.0113   0.0000   0.0000   0.0000   0.00    9.9\n",
                          pos_time_text(base + c.step * i).c_str(), latitude_at(base + c.step * i));
            text += row;
            ++rows;
        }
        write_bytes(flight.positions, text);
        const cli_result result = run_cli_with(
            {"--geotag", flight.positions, "--photos", flight.photos, flight.observation});
        ASSERT_NE(result.status, cli_failed) << result.err;
        const std::map<std::string, double> placed = latitudes_of(result.out);
        std::size_t in_gap = 0;
        for (std::size_t n = 0; n < flight.mark_times.size(); ++n) {
            const date_time t = flight.mark_times[n];
            const std::string& photo = flight.photo_name[n];
            // The written epochs either side of the mark: a gap when one lies more than 1.5
            // intervals away.
            const long long before = (t - base) / c.step;
            const auto after = present.upper_bound(before);
            const auto at_or_before = std::prev(after);
            const bool gap = after == present.end() ||
                             (t - (base + c.step * *at_or_before)) * 2 > c.step * 3 ||
                             ((base + c.step * *after) - t) * 2 > c.step * 3;
            const auto row = placed.find(photo);
            if (gap) {
                ++in_gap;
                EXPECT_EQ(row, placed.end()) << photo;
                EXPECT_NE(result.err.find(photo + ": its mark " + std::to_string(n + 1) + " at "),
                          std::string::npos)
                    << result.err;
                continue;
            }
            ASSERT_NE(row, placed.end()) << photo << "\n" << result.err;
            EXPECT_NEAR(row->second, latitude_at(t), 2e-9) << photo;
        }
        EXPECT_EQ(c.gap_every == 0, in_gap == 0);
        char interval[16];
        std::snprintf(interval, sizeof interval, "%.1f", double(c.step.count()) / 1000.0);
        EXPECT_NE(result.err.find(flight.positions + ": a trajectory of " + std::to_string(rows) +
                                  " rows, one every " + interval +
                                  " s: " + std::to_string(placed.size()) +
                                  " photos placed between its epochs, " + std::to_string(in_gap) +
                                  " in its gaps\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.err.find("lies at no time mark"), std::string::npos) << result.err;
        EXPECT_EQ(result.status, in_gap == 0 ? cli_finished : cli_warning) << result.err;
    }
}

// A hot-shoe rig flying due north at 5 m/s along a 5 Hz trajectory, its photos without an
// attitude of their own: the lever arm is turned by the course over ground, so forward is north
// and right is east.
TEST(GeotagTrajectory, TheLeverArmFollowsTheCourseOverGround) {
    using namespace std::chrono;
    temp_folder folder;
    const made_flight flight = make_flight(folder.path(), small_plan());
    const date_time base = flight.mark_times.front() - seconds(5);
    // The WGS-84 radii of curvature at 47 degrees, for metres in degrees of this test's own.
    const double pi = 3.14159265358979323846, lat = 47.0 * pi / 180.0;
    const double a = 6378137.0, e2 = 0.00669437999014;
    const double w = std::sqrt(1.0 - e2 * std::sin(lat) * std::sin(lat));
    const double metre_north = 180.0 / (pi * a * (1.0 - e2) / (w * w * w));
    const double metre_east = 180.0 / (pi * a / w * std::cos(lat));
    const auto latitude_at = [&](date_time t) {
        return 47.0 + 5.0 * metre_north * double((t - base).count()) * 1e-6;
    };
    std::string text = pos_header();
    for (date_time t = base; t < flight.mark_times.back() + seconds(5); t += milliseconds(200)) {
        char row[200];
        std::snprintf(row, sizeof row,
                      "%s   %.11f    8.540196806   500.0000   1  12   0.0071   0.0072   0.0113   "
                      "0.0000   0.0000   0.0000   0.00    9.9\n",
                      pos_time_text(t).c_str(), latitude_at(t));
        text += row;
    }
    write_bytes(flight.positions, text);
    // Each photo's latitude and longitude as written.
    const auto places_of = [](const std::string& csv) {
        std::map<std::string, std::pair<double, double>> places;
        std::istringstream lines(csv);
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::istringstream fields(line.substr(line.find(',') + 1));
            double latitude = 0, longitude = 0;
            char comma = 0;
            fields >> latitude >> comma >> longitude;
            places[line.substr(0, line.find(','))] = {latitude, longitude};
        }
        return places;
    };
    const std::vector<std::string> geotag = {
        "--geotag", flight.positions, "--photos", flight.photos, "-o", "-"};
    std::vector<std::string> plain = geotag;
    plain.push_back(flight.observation);
    const auto antenna = places_of(run_cli_with(plain).out);
    ASSERT_FALSE(antenna.empty());
    const struct {
        const char* arm;
        double north, east; // metres
    } cases[] = {{"1,0,0", 1.0, 0.0}, {"0,0.5,0", 0.0, 0.5}, {"-0.2,-0.3,0", -0.2, -0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arm);
        std::vector<std::string> args = geotag;
        args.insert(args.end(), {"--lever-arm", c.arm, flight.observation});
        const cli_result result = run_cli_with(args);
        ASSERT_NE(result.status, cli_failed) << result.err;
        EXPECT_NE(result.err.find("lever arm applied: 0 photos turned by their XMP flight "
                                  "attitude, " +
                                  std::to_string(antenna.size()) + " by the course over ground"),
                  std::string::npos)
            << result.err;
        const auto cameras = places_of(result.out);
        ASSERT_EQ(cameras.size(), antenna.size());
        for (const auto& [name, place] : cameras) {
            // Within a millimetre of the antenna's place moved by the arm.
            EXPECT_NEAR(place.first, antenna.at(name).first + c.north * metre_north,
                        1e-3 * metre_north)
                << name;
            EXPECT_NEAR(place.second, antenna.at(name).second + c.east * metre_east,
                        1e-3 * metre_east)
                << name;
        }
    }
}

TEST(GeotagUsage, WhatDoesNotGoWithItIsBadUsageThatSaysWhy) {
    temp_folder folder;
    const made_flight flight = make_flight(folder.path(), small_plan());
    const std::string pos = flight.positions, photos = flight.photos, obs = flight.observation;
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--geotag", pos, "--photos", photos},
         "--geotag needs the observation file that was positioned (OBSFILE): its time marks pair "
         "the photos with the rows of"},
        {{"--geotag", pos, "--photos", photos, "-t", "250", obs},
         "-t does not go with --geotag: the positioned observation file already holds the moved "
         "marks"},
        {{"--geotag", pos, "--photos", photos, "-f", folder / "r.csv", obs},
         "-f does not go with --geotag"},
        {{"--geotag", pos, "--photos", photos, "--record-time", "utc", obs},
         "--record-time does not go with --geotag"},
        {{"--geotag", obs, "--photos", photos, pos},
         "--geotag takes the positioning result (RTKLIB's NAME_events.pos), not the observation "
         "file"},
        {{"--geotag", pos, "--photos", photos, obs, obs}, "--geotag takes one observation file"},
        {{"--geotag", pos, obs}, "--geotag needs --photos DIR"},
    };
    for (const auto& c : cases) {
        const cli_result result = run_cli_with(c.args);
        EXPECT_EQ(result.status, cli_usage) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"flight.obs", "flight_events.pos", "photos"}));
}

TEST(GeotagUsage, AFileThatIsNoPositionFileSaysWhatItExpects) {
    temp_folder folder;
    const made_flight flight = make_flight(folder.path(), small_plan());
    write_bytes(folder / "photos.csv", "photo,photo_time,mark\nDJI_0001.JPG,2024-09-12,1\n");
    const cli_result result = run_cli_with(
        {"--geotag", folder / "photos.csv", "--photos", flight.photos, flight.observation});
    EXPECT_EQ(result.status, cli_failed);
    EXPECT_NE(result.err.find(folder / "photos.csv" + ", line 1: a row before the '%  GPST  "
                                                      "latitude(deg) ...' column header: not a "
                                                      "position file of RTKLIB (such as "
                                                      "NAME_events.pos"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
}

// On a real receiver file positioned by RTKLIB: marks at some of the solved epochs, 0.4 ms after
// the time rnx2rtkp writes (to the millisecond), a photo for each, and a positioning result made
// of rnx2rtkp's own rows at the marks, one of them left out as RTKLIB leaves out an event it
// cannot solve. The whole trajectory places every photo.
TEST(GeotagRealData, RnxToRtkpRowsGoToTheirOwnPhotosAndTheTrajectoryPlacesThemAll) {
#ifdef _WIN32
    GTEST_SKIP() << "rnx2rtkp is not run on Windows";
#else
    const auto real = real_data_folder();
    if (real.empty()) GTEST_SKIP() << "shared/realdata is absent";
    if (run_command("command -v rnx2rtkp").first != 0)
        GTEST_SKIP() << "RTKLIB's rnx2rtkp is not installed";
    temp_folder folder;
    const std::string trajectory = folder / "ceda.pos";
    const auto [status, printed] = run_program(
        {"rnx2rtkp", "-p", "0", "-sys", "G", "-t", "-o", trajectory,
         (real / "ceda_polarx5_sbf2rin_303.rnx").string(), (real / "ceda_nav_303.rnx").string()});
    ASSERT_EQ(status, 0) << printed.substr(0, 400);
    std::string header;
    std::vector<std::string> row_lines;
    for (std::string line : lf_lines(read_bytes(trajectory)))
        (line.starts_with("%") ? header : row_lines.emplace_back()) += line;
    ASSERT_GT(row_lines.size(), 300u);

    // Every 25th solved epoch gets a mark; the third mark's row is left out.
    std::string obs = read_bytes((real / "ceda_polarx5_sbf2rin_303.rnx").string());
    std::filesystem::create_directory(folder / "photos");
    std::string events = header;
    std::vector<std::string> latitude_of_photo; // "" for the photo whose mark was not solved
    std::vector<double> row_latitude;           // of every photo's row in the trajectory
    std::vector<bool> next_epoch_near;          // the row after lies within 1.5 intervals (22.5 s)
    for (std::size_t i = 10; i < row_lines.size(); i += 25) {
        const position_row row = parse_position_text(header + row_lines[i], "ceda.pos").front();
        row_latitude.push_back(row.latitude);
        next_epoch_near.push_back(
            i + 1 < row_lines.size() &&
            (parse_position_text(header + row_lines[i + 1], "ceda.pos").front().time - row.time) *
                    2 <=
                std::chrono::seconds(45));
        const date_time mark = row.time + std::chrono::microseconds(400);
        const date_time epoch = row.time + std::chrono::microseconds(500) -
                                (row.time + std::chrono::microseconds(500)).time_since_epoch() %
                                    std::chrono::seconds(1);
        // In front of the epoch after the solved one.
        const std::string epoch_line = pos_time_text(epoch);
        char text[64];
        std::snprintf(text, sizeof text, "> %.16s %2d.0000000  0", epoch_line.c_str(),
                      std::stoi(epoch_line.substr(17, 2)));
        std::replace(text, text + 18, '/', ' ');
        std::replace(text, text + 18, ':', ' ');
        const std::size_t solved = obs.find(text);
        ASSERT_NE(solved, std::string::npos) << text << " " << row_lines[i];
        const std::size_t next = obs.find("\n> ", solved) + 1;
        const std::string mark_text = pos_time_text(mark);
        std::snprintf(text, sizeof text, "> %.16s %2d.%s4000  5  0\n", mark_text.c_str(),
                      std::stoi(mark_text.substr(17, 2)), mark_text.substr(20, 3).c_str());
        std::replace(text, text + 18, '/', ' ');
        std::replace(text, text + 18, ':', ' ');
        obs.insert(next, text);
        const std::size_t photo = latitude_of_photo.size() + 1;
        char name[20];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", int(photo));
        const date_time camera = mark + std::chrono::seconds(7182) + std::chrono::milliseconds(5);
        const std::string camera_text = pos_time_text(camera);
        std::string exif_time = camera_text.substr(0, 19);
        std::replace(exif_time.begin(), exif_time.end(), '/', ':');
        write_bytes(folder / "photos/" + name,
                    jpeg_with_exif(make_tiff({}, {text_tag(0x9003, exif_time),
                                                  text_tag(0x9291, camera_text.substr(20, 3))})
                                       .bytes));
        if (photo == 3) {
            latitude_of_photo.emplace_back();
            continue;
        }
        events += row_lines[i];
        std::istringstream words(row_lines[i]);
        std::string word;
        words >> word >> word >> word;
        latitude_of_photo.push_back(word);
    }
    write_bytes(folder / "ceda.obs", obs);
    write_bytes(folder / "ceda_events.pos", events);

    const cli_result result = run_cli_with({"--geotag", folder / "ceda_events.pos", "--photos",
                                            folder / "photos", folder / "ceda.obs"});
    EXPECT_EQ(result.status, cli_warning) << result.err;
    const std::map<std::string, double> placed = latitudes_of(result.out);
    EXPECT_EQ(placed.size(), latitude_of_photo.size() - 1) << result.err;
    std::istringstream rows(result.out);
    std::string line;
    std::getline(rows, line);
    while (std::getline(rows, line)) {
        const std::size_t photo = std::stoul(line.substr(4, 4));
        ASSERT_LE(photo, latitude_of_photo.size());
        EXPECT_TRUE(line.starts_with(line.substr(0, 13) + latitude_of_photo[photo - 1] + ","))
            << line;
    }
    EXPECT_NE(result.err.find("IMG_0003.JPG: its mark 3 at "), std::string::npos) << result.err;

    // The whole trajectory gives each photo, the third too, the position between the epochs
    // around its mark: 0.4 ms after an epoch of a receiver that stands still, that epoch's
    // place (within a millimetre, some 1e-8 degrees); or, where the epoch after is missing
    // (single-point positioning leaves many out), names the gap.
    const cli_result whole = run_cli_with({"--geotag", trajectory, "--photos", folder / "photos",
                                           "-o", folder / "ref.csv", folder / "ceda.obs"});
    const auto near = std::size_t(std::count(next_epoch_near.begin(), next_epoch_near.end(), true));
    ASSERT_GT(near, 3u);
    EXPECT_EQ(whole.status, near == row_latitude.size() ? cli_finished : cli_warning) << whole.err;
    EXPECT_NE(whole.err.find(": a trajectory of " + std::to_string(row_lines.size()) +
                             " rows, one every 15.0 s: " + std::to_string(near) +
                             " photos placed between its epochs, " +
                             std::to_string(row_latitude.size() - near) + " in its gaps\n"),
              std::string::npos)
        << whole.err;
    const std::map<std::string, double> interpolated = latitudes_of(read_bytes(folder / "ref.csv"));
    EXPECT_EQ(interpolated.size(), near) << whole.err;
    for (std::size_t photo = 1; photo <= row_latitude.size(); ++photo) {
        char name[20];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", int(photo));
        if (next_epoch_near[photo - 1]) {
            ASSERT_TRUE(interpolated.count(name)) << name;
            EXPECT_NEAR(interpolated.at(name), row_latitude[photo - 1], 1e-8) << name;
        } else {
            EXPECT_NE(
                whole.err.find(std::string(name) + ": its mark " + std::to_string(photo) + " at "),
                std::string::npos)
                << whole.err;
        }
    }
#endif
}
