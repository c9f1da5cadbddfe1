// Camera positions against a known truth: a flight of straight legs and a turn, the camera
// below and beside the antenna, placed once by the MRK's offsets and once by --lever-arm and the
// photos' XMP attitude. The checker computes the true camera in ECEF with formulas of its own and
// wants every photo within a millimetre; a flipped down offset must show as twice its length.

#include "cli_main.hpp"
#include "cli_support.hpp"
#include "geotag/camera_truth.hpp"
#include "geotag_flight.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

struct xyz {
    double x, y, z;
};

// WGS-84 geodetic to ECEF, written out here apart from the program's own.
xyz ecef(double lat_deg, double lon_deg, double h) {
    const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
    const double lat = lat_deg * std::numbers::pi / 180, lon = lon_deg * std::numbers::pi / 180;
    const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
    return {(n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
            (n * (1 - e2) + h) * std::sin(lat)};
}

// The antenna plus a north-east-down vector, in ECEF.
xyz camera_truth(const truth_exposure& e, double north, double east, double down) {
    const double lat = e.latitude * std::numbers::pi / 180;
    const double lon = e.longitude * std::numbers::pi / 180;
    const xyz up_dir{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    const xyz north_dir{-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon),
                        std::cos(lat)};
    const xyz east_dir{-std::sin(lon), std::cos(lon), 0};
    const xyz at = ecef(e.latitude, e.longitude, e.height);
    return {at.x + north * north_dir.x + east * east_dir.x - down * up_dir.x,
            at.y + north * north_dir.y + east * east_dir.y - down * up_dir.y,
            at.z + north * north_dir.z + east * east_dir.z - down * up_dir.z};
}

// The placed cameras of a reference CSV, by photo, in ECEF.
std::map<std::string, xyz> cameras_of(const std::string& csv) {
    std::map<std::string, xyz> cameras;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, lat, lon, h;
        std::getline(fields, name, ',');
        std::getline(fields, lat, ',');
        std::getline(fields, lon, ',');
        std::getline(fields, h, ',');
        cameras[name] = ecef(std::stod(lat), std::stod(lon), std::stod(h));
    }
    return cameras;
}

double distance(const xyz& a, const xyz& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

std::string photo_name(std::size_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "DJI_%04zu.JPG", i + 1);
    return name;
}

// The largest distance between a placed camera and the truth a function gives each exposure.
template <typename Truth>
double worst_error(const std::map<std::string, xyz>& placed, const truth_flight& truth,
                   Truth&& camera) {
    double worst = 0;
    for (std::size_t i = 0; i < truth.exposures.size(); ++i) {
        const auto it = placed.find(photo_name(i));
        EXPECT_NE(it, placed.end()) << photo_name(i);
        if (it != placed.end())
            worst = std::max(worst, distance(it->second, camera(truth.exposures[i])));
    }
    return worst;
}

class CameraTruth : public ::testing::Test {
  protected:
    void SetUp() override {
        flight_plan plan;
        plan.marks = 30;
        flight = make_flight(folder.path(), plan);
        truth = make_truth(plan.marks);
        write_truth(truth, flight.mark_times, flight.positions, mrk, flight.photos);
    }
    temp_folder folder;
    made_flight flight;
    truth_flight truth;
    std::string mrk = folder / "flight_Timestamp.MRK";
};

TEST_F(CameraTruth, MrkOffsetsPlaceEveryCameraWithinAMillimetre) {
    const cli_result result =
        run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, mrk});
    ASSERT_EQ(result.status, cli_finished) << result.err;
    const std::map<std::string, xyz> placed = cameras_of(result.out);
    const auto mrk_truth = [](const truth_exposure& e) {
        return camera_truth(e, e.north_mm / 1000.0, e.east_mm / 1000.0, e.down_mm / 1000.0);
    };
    EXPECT_LT(worst_error(placed, truth, mrk_truth), 0.001);
    // The checker sees a down offset of the wrong sign: about twice the down offset, off.
    for (std::size_t i = 0; i < truth.exposures.size(); ++i) {
        const truth_exposure& e = truth.exposures[i];
        const xyz flipped =
            camera_truth(e, e.north_mm / 1000.0, e.east_mm / 1000.0, -e.down_mm / 1000.0);
        EXPECT_NEAR(distance(placed.at(photo_name(i)), flipped), 2 * e.down_mm / 1000.0, 0.001)
            << photo_name(i);
    }
}

TEST_F(CameraTruth, LeverArmTurnedByTheXmpAttitudePlacesEveryCameraWithinAMillimetre) {
    char arm[80];
    std::snprintf(arm, sizeof arm, "%.3f,%.3f,%.3f", truth.forward, truth.right, truth.down);
    const cli_result result = run_cli_with({"--geotag", flight.positions, "--photos", flight.photos,
                                            "--lever-arm", arm, flight.observation});
    ASSERT_EQ(result.status, cli_finished) << result.err;
    EXPECT_NE(result.err.find("lever arm applied: 30 photos turned by their XMP flight attitude"),
              std::string::npos)
        << result.err;
    // The truth turns the arm by the attitude with its own rotation (in the generator), unrounded.
    const auto arm_truth = [&](const truth_exposure& e) {
        const double d2r = std::numbers::pi / 180;
        const double y = e.yaw * d2r, p = e.pitch * d2r, r = e.roll * d2r;
        const double f = truth.forward, rt = truth.right, d = truth.down;
        const double n =
            std::cos(y) * std::cos(p) * f +
            (std::cos(y) * std::sin(p) * std::sin(r) - std::sin(y) * std::cos(r)) * rt +
            (std::cos(y) * std::sin(p) * std::cos(r) + std::sin(y) * std::sin(r)) * d;
        const double ea =
            std::sin(y) * std::cos(p) * f +
            (std::sin(y) * std::sin(p) * std::sin(r) + std::cos(y) * std::cos(r)) * rt +
            (std::sin(y) * std::sin(p) * std::cos(r) - std::cos(y) * std::sin(r)) * d;
        const double dn =
            -std::sin(p) * f + std::cos(p) * std::sin(r) * rt + std::cos(p) * std::cos(r) * d;
        return camera_truth(e, n, ea, dn);
    };
    EXPECT_LT(worst_error(cameras_of(result.out), truth, arm_truth), 0.001);
}

// A photo without an attitude: the arm turned level by the course over ground of the events
// either side of it (its whole length, the down part straight down), or where they lie further
// than 3 s away, its down part alone and the photo named.
TEST_F(CameraTruth, WithoutAnAttitudeAPhotoTakesTheCourseOfItsNeighboursElseTheDownPartNamed) {
    // The XMP of one photo is lost: a fresh photo without it.
    const std::string photo = flight.photos + "/DJI_0007.JPG";
    std::string bytes = read_bytes(photo);
    const std::size_t xmp = bytes.find("http://ns.adobe.com/xap/1.0/");
    ASSERT_NE(xmp, std::string::npos);
    bytes.replace(xmp, 4, "nope");
    write_bytes(photo, bytes);
    const std::string all_rows = read_bytes(flight.positions);
    // Without the rows of marks 6 and 8 the nearest events lie 4 s away.
    std::string far_rows;
    std::istringstream lines(all_rows);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with(pos_time_text(flight.mark_times[5])) &&
            !line.starts_with(pos_time_text(flight.mark_times[7])))
            far_rows += line + "\n";
    const double down = 0.17, across = std::hypot(0.08, 0.03);
    const struct {
        const std::string& rows;
        double from_antenna; // metres
        const char* says;
        int status;
    } cases[] = {
        {all_rows, std::hypot(across, down),
         "lever arm applied: 29 photos turned by their XMP flight attitude, 1 by the course over "
         "ground\n",
         cli_finished},
        {far_rows, down,
         "DJI_0007.JPG: placed with the lever arm's down part alone (level flight assumed): its "
         "XMP holds no flight attitude and no course over ground is known at its mark\n",
         cli_warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        write_bytes(flight.positions, c.rows);
        const cli_result result =
            run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, "--lever-arm",
                          "0.08,-0.03,0.17", flight.observation});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        const truth_exposure& e = truth.exposures[6];
        const xyz camera = cameras_of(result.out).at("DJI_0007.JPG");
        EXPECT_NEAR(distance(camera, ecef(e.latitude, e.longitude, e.height)), c.from_antenna,
                    0.001);
        // Level: the down part straight down, whatever the heading.
        EXPECT_NEAR(distance(camera, ecef(e.latitude, e.longitude, e.height - down)),
                    c.from_antenna == down ? 0.0 : across, 0.001);
    }
}

} // namespace
