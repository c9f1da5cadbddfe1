// From antenna to camera: a body lever arm turned by an attitude, the course over ground as a
// level attitude, --lever-arm's text, and each placed photo moved by its offset.

#include "camera_placement.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessivane;
using namespace tessivane::geotag;
using tessivane::positions::ned_vector;

namespace {

void expect_ned(const ned_vector& got, const ned_vector& want, const std::string& what) {
    EXPECT_NEAR(got.north, want.north, 1e-12) << what;
    EXPECT_NEAR(got.east, want.east, 1e-12) << what;
    EXPECT_NEAR(got.down, want.down, 1e-12) << what;
}

TEST(CameraOffset, LeverArmTurnedByAttitude) {
    struct {
        body_attitude attitude;
        lever_arm arm;
        ned_vector ned;
    } cases[] = {
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {{90, 0, 0}, {1, 0, 0}, {0, 1, 0}},   // heading east: forward is east
        {{180, 0, 0}, {0, 1, 0}, {0, -1, 0}}, // heading south: right is west
        {{-90, 0, 0}, {0, 0, 1}, {0, 0, 1}},  // down stays down when turning
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},  // nose up: forward is up
        {{0, 0, 90}, {0, 1, 0}, {0, 0, 1}},   // right wing down: right is down
        {{0, 0, 90}, {0, 0, 1}, {0, -1, 0}},  // and down is west
        {{90, 0, 90}, {0, 0, 1}, {1, 0, 0}},  // roll first, then heading east: down is north
        {{90, 90, 0}, {0, 1, 0}, {-1, 0, 0}}, // pitch then yaw: right (south-pointing) stays
    };
    for (const auto& c : cases)
        expect_ned(ned_of_lever_arm(c.attitude, c.arm), c.ned,
                   std::to_string(c.attitude.yaw) + "/" + std::to_string(c.attitude.pitch) + "/" +
                       std::to_string(c.attitude.roll));
    // Any attitude keeps the arm's length.
    const lever_arm arm{0.12, -0.05, 0.2};
    const ned_vector turned = ned_of_lever_arm({37, -12, 8}, arm);
    EXPECT_NEAR(positions::length_of(turned), std::sqrt(0.12 * 0.12 + 0.05 * 0.05 + 0.2 * 0.2),
                1e-15);
}

TEST(CameraOffset, CourseOverGroundAsLevelAttitude) {
    struct {
        ned_vector velocity;
        std::optional<double> yaw;
    } cases[] = {
        {{5, 0, 0}, 0.0},          {{0, 5, 0}, 90.0},
        {{-3, -3, 1}, -135.0},     {{0.7, 0.7, 0}, std::nullopt}, // under 1 m/s
        {{0, 0, 8}, std::nullopt},                                // climbing or sinking only
    };
    for (const auto& c : cases) {
        const auto attitude = course_attitude(c.velocity);
        ASSERT_EQ(attitude.has_value(), c.yaw.has_value());
        if (!attitude) continue;
        EXPECT_NEAR(attitude->yaw, *c.yaw, 1e-12);
        EXPECT_EQ(attitude->pitch, 0);
        EXPECT_EQ(attitude->roll, 0);
    }
}

TEST(CameraOffset, LeverArmText) {
    const lever_arm arm = parse_lever_arm("0.05,-0.1,+0.125");
    EXPECT_DOUBLE_EQ(arm.forward, 0.05);
    EXPECT_DOUBLE_EQ(arm.right, -0.1);
    EXPECT_DOUBLE_EQ(arm.down, 0.125);
    for (const char* bad : {"", "1,2", "1,2,3,4", "1,,3", "a,b,c", "1, 2,3", "1e2,0,0", "101,0,0",
                            "0,0,nan", "1;2;3"})
        EXPECT_THROW(parse_lever_arm(bad), std::invalid_argument) << bad;
}

positions::position_row row_at(double lat, double lon, double h) {
    positions::position_row row;
    row.latitude = lat;
    row.longitude = lon;
    row.height = h;
    return row;
}

TEST(CameraPlacement, MrkOffsetsMoveEachPhotoAndAreCounted) {
    geotag_result result;
    result.positions = {
        {"DJI_0001.JPG", row_at(47.3770325, 8.5417052, 538.225), 0, std::nullopt},
        {"DJI_0002.JPG", std::nullopt, 1, std::nullopt},
        {"DJI_0003.JPG", row_at(47.3770751, 8.5417408, 538.247), 2, std::nullopt},
        {"DJI_0004.JPG", row_at(47.3770964, 8.5417586, 538.258), 3, std::nullopt},
    };
    const std::vector<positions::position_row> antennas = {*result.positions[0].position,
                                                           *result.positions[2].position};
    camera_inputs inputs;
    inputs.from_mrk = true;
    inputs.offset_at_mark = {ned_vector{0.131, 0.092, 0.126}, ned_vector{1, 1, 1},
                             ned_vector{0.033, 0.010, 0.0815}, std::nullopt};
    const camera_account account = place_cameras(result, inputs);
    EXPECT_EQ(account.by_mrk, 2u);
    const std::size_t moved[] = {0, 2};
    for (std::size_t k = 0; k < 2; ++k) {
        const photo_position& photo = result.positions[moved[k]];
        const auto want = positions::moved_by_ned(
            {antennas[k].latitude, antennas[k].longitude, antennas[k].height},
            inputs.offset_at_mark[moved[k]].value());
        EXPECT_DOUBLE_EQ(photo.position->latitude, want.latitude);
        EXPECT_DOUBLE_EQ(photo.position->longitude, want.longitude);
        EXPECT_DOUBLE_EQ(photo.position->height, want.height);
        ASSERT_TRUE(photo.offset);
    }
    EXPECT_FALSE(result.positions[1].position); // not placed: nothing to move
    EXPECT_FALSE(result.positions[3].offset);   // its line gives none: left at the antenna
    EXPECT_EQ(camera_summary_text(account),
              "camera offsets of the MRK applied: 9-20 cm\n"
              "DJI_0004.JPG: its MRK line gives no camera offset: placed at the antenna\n");
}

// Without an attitude or a course the arm's down part alone is applied, level flight assumed: the
// photo is named where the arm has a part forward or right, which needs a heading.
TEST(CameraPlacement, LeverArmByXmpAttitudeElseCourseElseItsDownPartNamed) {
    geotag_result result;
    for (const char* name : {"P0.JPG", "P1.JPG", "P2.JPG", "P3.JPG"})
        result.positions.push_back(
            {name, row_at(10, 20, 100), result.positions.size(), std::nullopt});
    camera_inputs inputs;
    inputs.arm = lever_arm{0.3, 0, 0.5};
    inputs.attitude_of = [](const std::string& name) -> std::optional<body_attitude> {
        if (name == "P0.JPG") return body_attitude{0, 0, 0};
        return std::nullopt;
    };
    inputs.velocity_at_mark = {std::nullopt, ned_vector{4, 0, 0}, ned_vector{0.5, 0, 0}};
    const camera_account account = place_cameras(result, inputs);
    EXPECT_EQ(account.by_xmp, 1u);
    EXPECT_EQ(account.by_course, 1u);
    EXPECT_NEAR(result.positions[0].position->height, 99.5, 1e-6);
    EXPECT_NEAR(result.positions[1].position->height, 99.5, 1e-6);
    // Too slow for a course, and no velocity at all: straight down, not forward.
    for (std::size_t i : {2u, 3u}) {
        EXPECT_NEAR(result.positions[i].position->height, 99.5, 1e-6);
        EXPECT_NEAR(result.positions[i].position->latitude, 10, 1e-12);
        EXPECT_NEAR(result.positions[i].offset->north, 0, 1e-12);
    }
    EXPECT_NEAR(result.positions[0].offset->north, 0.3, 1e-12);
    EXPECT_EQ(account.by_down_part, 2u);
    EXPECT_EQ(account.notes.size(), 2u);
    EXPECT_NE(camera_summary_text(account).find(
                  "lever arm applied: 1 photos turned by their XMP flight attitude, 1 by the "
                  "course over ground\nlever arm's down part alone applied to 2 photos (no "
                  "attitude and no course over ground: level flight assumed)\nP2.JPG: placed "
                  "with the lever arm's down part alone (level flight assumed): "),
              std::string::npos)
        << camera_summary_text(account);

    // An arm straight down needs no heading: nobody is named.
    inputs.arm = lever_arm{0, 0, 0.5};
    for (photo_position& photo : result.positions)
        photo.position = row_at(10, 20, 100);
    const camera_account down = place_cameras(result, inputs);
    EXPECT_EQ(down.by_down_part, 2u);
    EXPECT_TRUE(down.notes.empty());
    for (const photo_position& photo : result.positions)
        EXPECT_NEAR(photo.position->height, 99.5, 1e-6);

    // An arm without a down part and no heading leaves the photo at its antenna, named.
    inputs.arm = lever_arm{0.3, 0, 0};
    for (photo_position& photo : result.positions)
        photo.position = row_at(10, 20, 100);
    const camera_account flat = place_cameras(result, inputs);
    EXPECT_EQ(flat.by_down_part, 0u);
    ASSERT_EQ(flat.notes.size(), 2u);
    EXPECT_TRUE(flat.notes[0].starts_with("P2.JPG: placed without the lever arm: "))
        << flat.notes[0];
    EXPECT_EQ(result.positions[3].position->height, 100);
}

} // namespace
