// The two reference-file layouts, whole text for a small case: photos without a position are
// left out and numbers keep millimetres.

#include "reference_file.hpp"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::geotag;

namespace {

positions::position_row solved(double latitude, double longitude, double height, int quality,
                               double sdn, double sde, double sdu) {
    positions::position_row row;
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

const std::vector<photo_position> three_photos{
    {"DJI_0001.JPG", solved(46.842521250, -91.994209611, 198.6091, 1, 0.0030, 0.0040, 0.0121)},
    {"DJI_0002.JPG", std::nullopt},
    {"DJI_0003.JPG", solved(-0.0000000004, 7.5, -12.34567, 2, 0.3, 0.4, 0.00004)}};

TEST(ReferenceFile, CsvHasAHeaderAndOneRowPerPlacedPhoto) {
    EXPECT_EQ(reference_csv_text(three_photos),
              "name,latitude,longitude,height,horizontal_accuracy,vertical_accuracy,quality\n"
              "DJI_0001.JPG,46.842521250,-91.994209611,198.6091,0.0050,0.0121,1\n"
              "DJI_0003.JPG,0.000000000,7.500000000,-12.3457,0.5000,0.0000,2\n");
}

TEST(ReferenceFile, CsvQuotesNamesWithCommasAndQuotes) {
    const std::vector<photo_position> named{
        {"strip 1, \"north\".jpg", solved(1, 2, 3, 5, 0, 0, 0)}};
    EXPECT_EQ(reference_csv_text(named).substr(reference_csv_text(named).find('\n') + 1),
              "\"strip 1, \"\"north\"\".jpg\",1.000000000,2.000000000,3.0000,0.0000,0.0000,5\n");
}

TEST(ReferenceFile, OdmGeoTxtGivesLongitudeFirstAndAccuraciesAfterTheAngles) {
    EXPECT_EQ(odm_geo_text(three_photos),
              "EPSG:4326\n"
              "DJI_0001.JPG -91.994209611 46.842521250 198.6091 0 0 0 0.0050 0.0121\n"
              "DJI_0003.JPG 7.500000000 0.000000000 -12.3457 0 0 0 0.5000 0.0000\n");
}

TEST(ReferenceFile, OdmGeoTxtRefusesANameWithABlank) {
    const std::vector<photo_position> blank{{"flight 2.jpg", solved(1, 2, 3, 5, 0, 0, 0)}};
    EXPECT_THROW(odm_geo_text(blank), std::runtime_error);
    EXPECT_EQ(odm_geo_text({{"flight 2.jpg", std::nullopt}}), "EPSG:4326\n");
}

} // namespace
