// --geotag with a DJI Timestamp.MRK for its exposures: the photos pair with its events by photo
// number, the rows of the positioning result are found at its times, and each photo moves from
// the antenna to the camera by its line's offset, stated in the summary and the CSV.

#include "cli_main.hpp"
#include "cli_support.hpp"
#include "geotag_flight.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

struct offset_mm {
    int north, east, down;
};

offset_mm offset_of_photo(int n) {
    return {(n * 37) % 120 - 60, (n * 53) % 100 - 50, 120 + (n * 11) % 70};
}

TEST(GeotagMrk, EachPhotoMovesByItsOwnLinesOffset) {
    temp_folder folder;
    flight_plan plan;
    plan.marks = 12;
    plan.unsolved = {5};
    const made_flight flight = make_flight(folder.path(), plan);
    std::string mrk;
    double shortest = 1e9, longest = 0;
    for (int n = 1; n <= plan.marks; ++n) {
        const offset_mm o = offset_of_photo(n);
        mrk += mrk_line(n, flight.mark_times[std::size_t(n - 1)], o.north, o.east, o.down);
        if (n == 5) continue; // not solved: not placed, not in the range
        const double length =
            std::sqrt(double(o.north * o.north + o.east * o.east + o.down * o.down));
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
    }
    const std::string mrk_path = folder / "flight_Timestamp.MRK";
    write_bytes(mrk_path, mrk);
    const std::string mrk_before = read_bytes(mrk_path);

    const cli_result result =
        run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, mrk_path});
    EXPECT_EQ(result.status, cli_warning) << result.err; // the unsolved mark is named
    EXPECT_EQ(read_bytes(mrk_path), mrk_before);
    EXPECT_NE(result.err.find("DJI_0005.JPG: its mark 5 at "), std::string::npos) << result.err;
    const std::string range = std::to_string(std::lround(shortest / 10)) + "-" +
                              std::to_string(std::lround(longest / 10)) + " cm";
    EXPECT_NE(result.err.find("camera offsets of the MRK applied: " + range + "\n"),
              std::string::npos)
        << result.err;

    std::istringstream lines(result.out);
    std::string header;
    std::getline(lines, header);
    ASSERT_TRUE(header.starts_with(
        "name,latitude,longitude,height,horizontal_accuracy,vertical_accuracy,quality,"))
        << header;
    const std::vector<std::string> names = fields_of(header);
    std::size_t rows = 0;
    for (std::string line; std::getline(lines, line); ++rows) {
        const std::vector<std::string> f = fields_of(line);
        ASSERT_EQ(f.size(), names.size()) << line;
        const int n = std::stoi(f[0].substr(4, 4));
        const offset_mm o = offset_of_photo(n);
        // The antenna's row: latitude 47 + n / 100000, height 500 + n.
        EXPECT_NEAR(std::stod(f[3]), 500.0 + n - o.down / 1000.0, 1e-4) << line;
        // A millimetre of north is about 9e-9 degrees of latitude.
        EXPECT_NEAR((std::stod(f[1]) - latitude_of_mark(n)) * 111200.0, o.north / 1000.0, 1e-4)
            << line;
        EXPECT_NEAR(std::stod(f[7]), o.north / 1000.0, 1e-9) << line;
        EXPECT_NEAR(std::stod(f[8]), o.east / 1000.0, 1e-9) << line;
        EXPECT_NEAR(std::stod(f[9]), o.down / 1000.0, 1e-9) << line;
    }
    EXPECT_EQ(rows, 11u);
}

TEST(GeotagMrk, WhatDoesNotGoWithAnMrkIsBadUsage) {
    temp_folder folder;
    write_bytes(folder / "t.MRK", "1\t100.0\t[2300]\t1,N\t2,E\t3,V\r\n");
    write_bytes(folder / "e.pos", "");
    const cli_result result =
        run_cli_with({"--geotag", folder / "e.pos", "--photos", folder.path().string(),
                      "--lever-arm", "0,0,0.1", folder / "t.MRK"});
    EXPECT_EQ(result.status, cli_usage);
    EXPECT_NE(result.err.find("--lever-arm does not go with an MRK file"), std::string::npos)
        << result.err;
}

} // namespace
