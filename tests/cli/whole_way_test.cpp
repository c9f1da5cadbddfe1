// The whole way on generated flights of known truth: time marks moved by the camera's delay,
// Debian's rnx2rtkp positioning the drones against the base station, --geotag giving each photo
// its camera position, checked here against the generator's truth with a distance computed on
// its own. Skipped where rnx2rtkp is not installed.

#include "cli_support.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace tessivane::testing {
namespace {

struct place {
    double latitude, longitude, height;
};

// Metres between two WGS-84 places, through ECEF.
double distance(const place& a, const place& b) {
    const auto ecef = [](const place& p, double out[3]) {
        constexpr double axis = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
        const double lat = p.latitude * std::numbers::pi / 180,
                     lon = p.longitude * std::numbers::pi / 180;
        const double n = axis / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
        out[0] = (n + p.height) * std::cos(lat) * std::cos(lon);
        out[1] = (n + p.height) * std::cos(lat) * std::sin(lon);
        out[2] = (n * (1 - e2) + p.height) * std::sin(lat);
    };
    double x[3], y[3];
    ecef(a, x);
    ecef(b, y);
    return std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                     (x[2] - y[2]) * (x[2] - y[2]));
}

std::vector<std::string> fields_of(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    std::vector<std::string> fields(1);
    for (char c : line)
        if (c == ',')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    return fields;
}

// Each photo's true camera position: the truth file's photo rows.
std::map<std::string, place> true_cameras(const std::string& truth_file) {
    std::map<std::string, place> cameras;
    for (const std::string& line : lf_lines(read_bytes(truth_file))) {
        const auto f = fields_of(line);
        if (f.size() >= 7 && f[0] == "photo")
            cameras[f[1]] = {std::stod(f[4]), std::stod(f[5]), std::stod(f[6])};
    }
    return cameras;
}

struct camera_check {
    std::size_t placed = 0, named_unplaced = 0, unaccounted = 0;
    double p99 = 0; // metres
};

// The reference CSV against the truth: the 99th percentile of the distances, and every photo
// either placed or named in what the run printed.
camera_check check_cameras(const std::string& reference_csv, const std::string& printed,
                           const std::map<std::string, place>& truth) {
    camera_check check;
    std::vector<double> distances;
    std::map<std::string, bool> placed;
    for (const std::string& line : lf_lines(read_bytes(reference_csv))) {
        const auto f = fields_of(line);
        if (f.size() < 4 || f[0] == "name") continue;
        const auto found = truth.find(f[0]);
        if (found == truth.end()) {
            ++check.unaccounted;
            continue;
        }
        placed[f[0]] = true;
        distances.push_back(
            distance({std::stod(f[1]), std::stod(f[2]), std::stod(f[3])}, found->second));
    }
    for (const auto& [name, where] : truth)
        if (!placed.count(name))
            ++(printed.find(name) != std::string::npos ? check.named_unplaced : check.unaccounted);
    check.placed = distances.size();
    if (!distances.empty()) {
        std::sort(distances.begin(), distances.end());
        const std::size_t rank = std::size_t(std::ceil(0.99 * double(distances.size()))) - 1;
        check.p99 = distances[rank];
    }
    return check;
}

class WholeWay : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "rnx2rtkp is not run on Windows";
#endif
        if (run_command("command -v rnx2rtkp").first != 0)
            GTEST_SKIP() << "RTKLIB's rnx2rtkp is not installed";
        const std::string generator =
            (std::filesystem::path(cli_program()).parent_path() / "make_gnss_flight").string();
        const auto [status, printed] =
            run_program({generator, "--seed", "20261218", folder.path().string()});
        ASSERT_EQ(status, 0) << printed;
    }

    std::string at(const std::string& name) const {
        return folder / name;
    }

    // rnx2rtkp with the flight's options; the trajectory's path.
    std::string position(const std::string& observations, const std::string& options) {
        const std::string pos = at(std::filesystem::path(observations).stem().string() + "_" +
                                   std::filesystem::path(options).stem().string() + ".pos");
        const auto [status, printed] =
            run_program({"rnx2rtkp", "-k", at(options), "-o", pos, at(observations), at("base.obs"),
                         at("broadcast.nav")});
        EXPECT_EQ(status, 0) << printed.substr(0, 400);
        return pos;
    }

    // The share of fixed rows (Q=1) of a trajectory.
    double fixed_share(const std::string& pos) const {
        std::size_t rows = 0, fixed = 0;
        for (const std::string& line : lf_lines(read_bytes(pos))) {
            if (line.starts_with("%") || line.size() < 70) continue;
            ++rows;
            fixed += line.substr(64, 4).find('1') != std::string::npos;
        }
        return rows == 0 ? 0 : double(fixed) / double(rows);
    }

    // --geotag into a reference CSV, checked against the truth of the flight.
    camera_check geotag(const std::string& pos, const std::string& photos,
                        const std::string& source, const std::string& truth) {
        const std::string csv = at(std::filesystem::path(source).stem().string() + ".csv");
        const auto [status, printed] = run_program(
            {cli_program(), "--geotag", pos, "--photos", at(photos), "-o", csv, at(source)});
        last_printed = printed;
        EXPECT_NE(status, 2) << printed;
        if (!exists(csv)) ADD_FAILURE() << printed;
        return check_cameras(csv, printed, true_cameras(at(truth)));
    }

    temp_folder folder;
    std::string last_printed;
};

TEST_F(WholeWay, MarksMovedByTheCameraDelayPlaceEveryPhotoAtItsCamera) {
    ASSERT_EQ(run_program({cli_program(), "-t", "40", at("marks_flight.obs")}).first, 0);
    const std::string pos = position("marks_flight_40ms_offset.obs", "rtklib.conf");
    EXPECT_GT(fixed_share(pos), 0.95);
    const camera_check right = geotag(pos, "marks_flight_photos", "marks_flight_40ms_offset.obs",
                                      "marks_flight_truth.csv");
    EXPECT_EQ(right.placed + right.named_unplaced,
              true_cameras(at("marks_flight_truth.csv")).size());
    EXPECT_EQ(right.unaccounted, 0u) << last_printed;
    EXPECT_GT(right.placed, 40u);
    EXPECT_LE(right.p99, 0.02) << last_printed;

    // The camera's delay left out: the marks' own times are 40 ms early, 32 cm along the track.
    const camera_check early =
        geotag(pos, "marks_flight_photos", "marks_flight.obs", "marks_flight_truth.csv");
    EXPECT_GT(early.p99, 0.2);

    // The base station's height given 1 m off moves every position by it.
    std::string options = read_bytes(at("rtklib.conf"));
    const std::size_t height = options.find("ant2-pos3");
    ASSERT_NE(height, std::string::npos);
    const std::size_t value = options.find('=', height) + 1, end = options.find('\n', height);
    write_bytes(at("base_off.conf"),
                options.substr(0, value) +
                    std::to_string(std::stod(options.substr(value, end - value)) + 1.0) +
                    options.substr(end));
    const camera_check off =
        geotag(position("marks_flight_40ms_offset.obs", "base_off.conf"), "marks_flight_photos",
               "marks_flight_40ms_offset.obs", "marks_flight_truth.csv");
    EXPECT_GT(off.p99, 0.5);
}

TEST_F(WholeWay, TheMrkPlacesEveryDjiPhotoAtItsCamera) {
    const std::string pos = position("dji_flight.obs", "rtklib.conf");
    EXPECT_GT(fixed_share(pos), 0.95);
    const camera_check right =
        geotag(pos, "dji_flight_photos", "dji_flight_Timestamp.MRK", "dji_flight_truth.csv");
    EXPECT_EQ(right.placed, true_cameras(at("dji_flight_truth.csv")).size()) << last_printed;
    EXPECT_EQ(right.unaccounted, 0u);
    EXPECT_LE(right.p99, 0.02) << last_printed;

    // The MRK's down offsets turned upward: the camera 44 cm from where it was.
    std::string flipped;
    for (const std::string& line : lf_lines(read_bytes(at("dji_flight_Timestamp.MRK")))) {
        const std::size_t v = line.find(",V");
        std::size_t start = line.rfind('\t', v) + 1;
        while (line[start] == ' ')
            ++start;
        flipped += line.substr(0, start) + "-" + line.substr(start);
    }
    write_bytes(at("flipped_Timestamp.MRK"), flipped);
    const camera_check wrong =
        geotag(pos, "dji_flight_photos", "flipped_Timestamp.MRK", "dji_flight_truth.csv");
    EXPECT_GT(wrong.p99, 0.3);
}

} // namespace
} // namespace tessivane::testing
