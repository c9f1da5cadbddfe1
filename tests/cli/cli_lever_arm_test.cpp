// A hot-shoe rig's lever arm from a positioning result at the marks (an _events.pos, no
// velocities) and photos without an attitude of their own: the down part needs no heading, the
// rest takes the course over ground from the neighbouring events where they are near enough in
// time.

#include "cli_main.hpp"
#include "cli_support.hpp"
#include "geotag_flight.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

struct place {
    double latitude, longitude, height;
};

// The reference CSV's places by photo name.
std::map<std::string, place> places_of(const std::string& csv) {
    std::map<std::string, place> places;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line.substr(line.find(',') + 1));
        place p{};
        char comma = 0;
        fields >> p.latitude >> comma >> p.longitude >> comma >> p.height;
        places[line.substr(0, line.find(','))] = p;
    }
    return places;
}

} // namespace

TEST(GeotagLeverArm, WithoutAttitudeOrVelocitiesTheDownPartAndTheCourseOfNeighbouringEvents) {
    using namespace std::chrono;
    // WGS-84 metres in degrees of latitude at 47 degrees, this test's own.
    const double pi = 3.14159265358979323846, lat = 47.0 * pi / 180.0;
    const double a = 6378137.0, e2 = 0.00669437999014;
    const double w = std::sqrt(1.0 - e2 * std::sin(lat) * std::sin(lat));
    const double metre_north = 180.0 / (pi * a * (1.0 - e2) / (w * w * w));
    const struct {
        milliseconds interval; // between the events
        const char* arm;
        double north, down; // metres the camera lies from the antenna
        const char* says;   // in the summary
        int status;
    } cases[] = {
        {milliseconds(4000), "0,0,0.12", 0.0, 0.12,
         "lever arm's down part alone applied to 12 photos (no attitude and no course over "
         "ground: level flight assumed)",
         cli_finished},
        {milliseconds(2000), "1,0,0.12", 1.0, 0.12,
         "lever arm applied: 0 photos turned by their XMP flight attitude, 12 by the course over "
         "ground",
         cli_finished},
        {milliseconds(4000), "1,0,0.12", 0.0, 0.12,
         ": placed with the lever arm's down part alone (level flight assumed): its XMP holds no "
         "flight attitude and no course over ground is known at its mark",
         cli_warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arm) + " every " + std::to_string(c.interval.count()) + " ms");
        temp_folder folder;
        flight_plan plan;
        plan.marks = 12;
        plan.interval = c.interval;
        const made_flight flight = make_flight(folder.path(), plan);
        // Due north at 6 m/s, a row at each mark.
        const date_time base = flight.mark_times.front();
        std::string pos = pos_header();
        for (const date_time t : flight.mark_times) {
            char row[200];
            std::snprintf(row, sizeof row,
                          "%s   %.11f    8.540196806   500.0000   1  12   0.0071   0.0072   "
                          "0.0113   0.0000   0.0000   0.0000   0.00    9.9\n",
                          pos_time_text(t).c_str(),
                          47.0 + 6.0 * metre_north * double((t - base).count()) * 1e-6);
            pos += row;
        }
        write_bytes(flight.positions, pos);
        const std::vector<std::string> geotag = {
            "--geotag", flight.positions, "--photos", flight.photos, "-o", "-"};
        std::vector<std::string> plain = geotag, with_arm = geotag;
        plain.push_back(flight.observation);
        with_arm.insert(with_arm.end(), {"--lever-arm", c.arm, flight.observation});
        const auto antenna = places_of(run_cli_with(plain).out);
        const cli_result result = run_cli_with(with_arm);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        const auto cameras = places_of(result.out);
        ASSERT_EQ(cameras.size(), 12u);
        for (const auto& [name, camera] : cameras) {
            EXPECT_NEAR(camera.latitude, antenna.at(name).latitude + c.north * metre_north,
                        1e-3 * metre_north)
                << name;
            EXPECT_NEAR(camera.longitude, antenna.at(name).longitude, 1e-8) << name;
            EXPECT_NEAR(camera.height, antenna.at(name).height - c.down, 2e-4) << name;
        }
    }
}
