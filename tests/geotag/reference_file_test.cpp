// The two reference-file layouts, whole text for a small case: photos without a position are
// left out and numbers keep millimetres.

#include "photogrammetry_files.hpp"
#include "reference_file.hpp"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::geotag;

namespace {

// Builds a solved position from the values the layouts print. The three deviations are in the
// order north, east, up.
positions::position_row solved(double latitude, double longitude, double height, int quality,
                               double sdn, double sde, double sdu) {
    positions::position_row row;
    // One fixed time serves every row, as none of the expected texts contains a time.
    row.time = make_date_time(2024, 5, 7, 9, 0, 0, 0);
    row.latitude = latitude;
    row.longitude = longitude;
    row.height = height;
    row.quality = quality;
    row.sdn = sdn;
    row.sde = sde;
    row.sdu = sdu;
    return row;
}

// The deviations are chosen for round results: 0.0030 and 0.0040 combine to a horizontal 0.0050,
// 0.3 and 0.4 to 0.5000. In the third photo the latitude rounds to zero at nine decimals and must
// lose its minus sign, the height rounds to -12.3457 and the last deviation to 0.0000.
const std::vector<photo_position> three_photos{
    {"DJI_0001.JPG", solved(46.842521250, -91.994209611, 198.6091, 1, 0.0030, 0.0040, 0.0121)},
    {"DJI_0002.JPG", std::nullopt},
    {"DJI_0003.JPG", solved(-0.0000000004, 7.5, -12.34567, 2, 0.3, 0.4, 0.00004)}};

// Without an applied offset its three columns stay empty but keep their commas, hence four commas
// in a row after the quality.
TEST(ReferenceFile, CsvHasAHeaderAndOneRowPerPlacedPhoto) {
    EXPECT_EQ(reference_csv_text(three_photos),
              "name,latitude,longitude,height,horizontal_accuracy,vertical_accuracy,quality,"
              "offset_north,offset_east,offset_down,height_reference\n"
              "DJI_0001.JPG,46.842521250,-91.994209611,198.6091,0.0050,0.0121,1,,,,WGS84 "
              "ellipsoid\n"
              "DJI_0003.JPG,0.000000000,7.500000000,-12.3457,0.5000,0.0000,2,,,,WGS84 ellipsoid\n");
}

// A name holding a comma or a quote is wrapped in quotes, and each quote inside it is doubled.
TEST(ReferenceFile, CsvQuotesNamesWithCommasAndQuotes) {
    const std::vector<photo_position> named{
        {"strip 1, \"north\".jpg", solved(1, 2, 3, 5, 0, 0, 0)}};
    // Only the text after the first line break is compared, which leaves the header to the test
    // above.
    EXPECT_EQ(reference_csv_text(named).substr(reference_csv_text(named).find('\n') + 1),
              "\"strip 1, \"\"north\"\".jpg\",1.000000000,2.000000000,3.0000,0.0000,0.0000,5,,,,"
              "WGS84 ellipsoid\n");
}

// The coordinates still print as 1, 2 and 3: the writer reports the offset beside the position and
// does not add it. The offset has four decimals, so 0.12604 becomes 0.1260.
TEST(ReferenceFile, CsvGivesTheOffsetAppliedInMetres) {
    const std::vector<photo_position> moved{{"DJI_0001.JPG", solved(1, 2, 3, 1, 0, 0, 0), 0,
                                             positions::ned_vector{0.131, -0.0924, 0.12604}}};
    const std::string text = reference_csv_text(moved);
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "DJI_0001.JPG,1.000000000,2.000000000,3.0000,0.0000,0.0000,1,0.1310,-0.0924,0.1260,"
              "WGS84 ellipsoid\n");
}

// Blanks separate the fields here, and the three angles are written as 0 ahead of the horizontal
// and vertical accuracy.
TEST(ReferenceFile, OdmGeoTxtGivesLongitudeFirstAndAccuraciesAfterTheAngles) {
    EXPECT_EQ(odm_geo_text(three_photos),
              "EPSG:4326\n"
              "DJI_0001.JPG -91.994209611 46.842521250 198.6091 0 0 0 0.0050 0.0121\n"
              "DJI_0003.JPG 7.500000000 0.000000000 -12.3457 0 0 0 0.5000 0.0000\n");
}

// A blank within a name would shift every later field of its line. The name matters only for a
// photo that gets a line: the same one without a position is left out and does not throw.
TEST(ReferenceFile, OdmGeoTxtRefusesANameWithABlank) {
    const std::vector<photo_position> blank{{"flight 2.jpg", solved(1, 2, 3, 5, 0, 0, 0)}};
    EXPECT_THROW(odm_geo_text(blank), std::runtime_error);
    EXPECT_EQ(odm_geo_text({{"flight 2.jpg", std::nullopt}}), "EPSG:4326\n");
}

} // namespace

namespace {

TEST(PhotogrammetryFiles, Pix4dHasACommentLineThenNineColumnsLatitudeFirst) {
    EXPECT_EQ(pix4d_geolocation_text(three_photos),
              "#imagename,latitude [decimal degrees],longitude [decimal degrees],z [meter] height "
              "above the WGS84 ellipsoid,yaw,pitch,roll [decimal degrees, not known: 0],Accuracy "
              "Horz [meter],Accuracy Vert [meter]\n"
              "DJI_0001.JPG,46.842521250,-91.994209611,198.6091,0,0,0,0.0050,0.0121\n"
              "DJI_0003.JPG,0.000000000,7.500000000,-12.3457,0,0,0,0.5000,0.0000\n");
}

// The x accuracy is the east deviation and y the north one, so 0.0040 comes before 0.0030, the
// reverse of the order solved() takes them in. They are not combined into one horizontal figure as
// in the other layouts.
TEST(PhotogrammetryFiles, MetashapeHasCommentLinesThenLongitudeFirstAndAnAccuracyEach) {
    EXPECT_EQ(metashape_reference_text(three_photos),
              "# WGS 84 (EPSG::4326); altitude: height above the WGS84 ellipsoid (m)\n"
              "# label,longitude,latitude,altitude,accuracy_x [m],accuracy_y [m],accuracy_z [m]\n"
              "DJI_0001.JPG,-91.994209611,46.842521250,198.6091,0.0040,0.0030,0.0121\n"
              "DJI_0003.JPG,7.500000000,0.000000000,-12.3457,0.4000,0.3000,0.0000\n");
}

} // namespace
