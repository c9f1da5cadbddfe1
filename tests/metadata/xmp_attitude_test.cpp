// The flight attitude DJI writes into a photo's XMP: the three angles as attributes or elements,
// packets that lack one or hold nonsense, and the packet found in a JPEG's segments.

#include "photo_bytes.hpp"
#include "xmp_attitude.hpp"

#include <gtest/gtest.h>

using namespace tessivane::metadata;
using namespace tessivane::testing;

namespace {

TEST(XmpAttitude, ReadsTheThreeAnglesOrNone) {
    struct {
        std::string packet;
        std::optional<flight_attitude> attitude;
    } cases[] = {
        {dji_attitude_xmp(-123.4, 2.5, -1.25), {{-123.4, 2.5, -1.25}}},
        {"<rdf:Description drone-dji:FlightRollDegree = '0.1'\n drone-dji:FlightYawDegree=\"+90\""
         "\tdrone-dji:FlightPitchDegree=\" -3.00 \"/>",
         {{90, -3, 0.1}}},
        {"<drone-dji:FlightYawDegree>12.5</drone-dji:FlightYawDegree>"
         "<drone-dji:FlightPitchDegree>-0.5</drone-dji:FlightPitchDegree>"
         "<drone-dji:FlightRollDegree>+1</drone-dji:FlightRollDegree>",
         {{12.5, -0.5, 1}}},
        {"", std::nullopt},
        {" drone-dji:FlightYawDegree=\"1\" drone-dji:FlightPitchDegree=\"2\"", std::nullopt},
        {" drone-dji:FlightYawDegree=\"1\" drone-dji:FlightPitchDegree=\"2\" "
         "drone-dji:FlightRollDegree=\"x\"",
         std::nullopt},
        {" drone-dji:FlightYawDegree=\"400\" drone-dji:FlightPitchDegree=\"2\" "
         "drone-dji:FlightRollDegree=\"3\"",
         std::nullopt},
        {" drone-dji:FlightYawDegree=\"1\" drone-dji:FlightPitchDegree=\"2\" "
         "drone-dji:FlightRollDegree=\"3",
         std::nullopt}, // no closing quote
        {" drone-dji:FlightYawDegree=\"1\" drone-dji:FlightPitchDegree=\"2\" "
         "drone-dji:FlightRollDegree=\"1e2\"",
         std::nullopt},
        // The gimbal's angles are not the drone's.
        {" drone-dji:GimbalYawDegree=\"1\" drone-dji:GimbalPitchDegree=\"-90\" "
         "drone-dji:GimbalRollDegree=\"0\"",
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = flight_attitude_in_xmp(c.packet);
        ASSERT_EQ(got.has_value(), c.attitude.has_value()) << c.packet;
        if (!got) continue;
        EXPECT_DOUBLE_EQ(got->yaw, c.attitude->yaw) << c.packet;
        EXPECT_DOUBLE_EQ(got->pitch, c.attitude->pitch) << c.packet;
        EXPECT_DOUBLE_EQ(got->roll, c.attitude->roll) << c.packet;
    }
}

TEST(XmpAttitude, FoundInTheJpegsXmpSegment) {
    const std::string with =
        jpeg_with_xmp(jpeg_with_exif(make_tiff({}, {}).bytes), dji_attitude_xmp(45, -2, 3));
    const auto attitude = read_photo_attitude_from_bytes(as_bytes(with));
    ASSERT_TRUE(attitude);
    EXPECT_DOUBLE_EQ(attitude->yaw, 45);
    // None without XMP, in a file that is no JPEG, or in a cut segment.
    EXPECT_FALSE(read_photo_attitude_from_bytes(as_bytes(minimal_jpeg())));
    EXPECT_FALSE(read_photo_attitude_from_bytes(as_bytes(dji_attitude_xmp(45, -2, 3))));
    EXPECT_FALSE(read_photo_attitude_from_bytes(as_bytes(with.substr(0, 60))));
}

} // namespace
