// The names each importer matches: PIX4Dmatic, Metashape and OpenDroneMap find a photo by its
// file name alone, so their files name it so and are refused where two photos share one.

#include "imported_names.hpp"
#include "photogrammetry_files.hpp"
#include "reference_file.hpp"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::geotag;

namespace {

// Only the latitude varies, so it tells photos apart; the expected rows below rely on the fixed
// longitude of 8.5.
positions::position_row at(double latitude) {
    positions::position_row row;
    row.time = make_date_time(2024, 5, 7, 9, 0, 0, 0);
    row.latitude = latitude;
    row.longitude = 8.5;
    row.height = 500;
    row.quality = 1;
    return row;
}

TEST(ImportedNames, OnlyTheImportersThatMatchFileNamesDropTheSubfolder) {
    for (const char* format : {"pix4d", "metashape", "odm"})
        EXPECT_TRUE(matches_file_name_alone(format)) << format;
    // The formats that keep subfolders, and an empty format name, must answer false.
    for (const char* format : {"csv", "kml", "exif", ""})
        EXPECT_FALSE(matches_file_name_alone(format)) << format;
    const struct {
        const char* name;
        const char* alone;
    } cases[] = {{"100MEDIA/DJI_0001.JPG", "DJI_0001.JPG"},
                 {"DJI_0001.JPG", "DJI_0001.JPG"},
                 {"DCIM 2/flight 3.jpg", "flight 3.jpg"},
                 {"a\\b.jpg", "a\\b.jpg"}}; // "/" alone parts a subfolder, on every system
    for (const auto& c : cases)
        EXPECT_EQ(file_name_alone(c.name), c.alone) << c.name;
}

// Each importer's file names the photo of a subfolder by its file name, and geo.txt now holds a
// photo whose folder, not its name, has a blank.
TEST(ImportedNames, EachImportersFileNamesThePhotoWithoutItsFolder) {
    // Three different folders, one with a blank in its name, and a last photo without a position,
    // to show that dropping the folder neither reorders the photos nor invents a position.
    const std::vector<photo_position> photos =
        under_file_names_alone({{"100MEDIA/DJI_0001.JPG", at(47.1)},
                                {"DCIM 2/DJI_0002.JPG", at(47.2)},
                                {"101MEDIA/DJI_0003.JPG", std::nullopt}});
    EXPECT_EQ(photos[0].name, "DJI_0001.JPG");
    // Stops here when the position was lost, because the next line dereferences it.
    ASSERT_TRUE(photos[0].position);
    EXPECT_EQ(photos[0].position->latitude, 47.1);
    EXPECT_FALSE(photos[2].position);
    // The column order differs: the first file puts latitude before longitude, the other two
    // longitude before latitude. Swapped columns would fail, as 47.1 and 8.5 cannot be confused.
    const struct {
        const char* importer;
        std::string text;
        const char* first_row;
    } files[] = {
        {"pix4d", pix4d_geolocation_text(photos), "DJI_0001.JPG,47.100000000,8.500000000,"},
        {"metashape", metashape_reference_text(photos), "DJI_0001.JPG,8.500000000,47.100000000,"},
        {"odm", odm_geo_text(photos), "DJI_0001.JPG 8.500000000 47.100000000 "},
    };
    for (const auto& f : files) {
        // The leading line break pins the name to the start of a line, so a folder left in front
        // of it would not match; it also means that some line comes before the first photo's row.
        EXPECT_NE(f.text.find(std::string("\n") + f.first_row), std::string::npos) << f.text;
        EXPECT_NE(f.text.find("\nDJI_0002.JPG"), std::string::npos) << f.text;
        EXPECT_EQ(f.text.find("MEDIA"), std::string::npos) << f.importer << ": " << f.text;
        // The photo without a position gets no row.
        EXPECT_EQ(f.text.find("DJI_0003"), std::string::npos) << f.importer << ": " << f.text;
    }
}

// DJI_0001 is shared by three folders and counts although one of its photos has no position;
// DJI_0003 is shared despite the different case. DJI_0002 and DJI_0004 occur once each and stay
// out. Groups are expected in the order their names first appear, and members in the order of the
// photos, with their folders kept.
TEST(ImportedNames, PhotosSharingAFileNameAreFoundPlacedOrNotInAnyCase) {
    const std::vector<photo_position> photos{
        {"100MEDIA/DJI_0001.JPG", at(1)}, {"100MEDIA/DJI_0002.JPG", at(2)},
        {"100MEDIA/DJI_0003.JPG", at(3)}, {"101MEDIA/DJI_0001.JPG", std::nullopt},
        {"101MEDIA/dji_0003.jpg", at(5)}, {"101MEDIA/DJI_0004.JPG", at(6)},
        {"102MEDIA/DJI_0001.JPG", at(7)}, {"100MEDIA/DJI_0005.JPG", at(8)},
        {"100MEDIA/DJI_0005.DNG", at(8)}, // one shot's two files keep their endings apart
    };
    EXPECT_EQ(photos_sharing_a_file_name(photos),
              (std::vector<std::vector<std::string>>{
                  {"100MEDIA/DJI_0001.JPG", "101MEDIA/DJI_0001.JPG", "102MEDIA/DJI_0001.JPG"},
                  {"100MEDIA/DJI_0003.JPG", "101MEDIA/dji_0003.jpg"}}));
    // Different folders alone make no group: with three distinct file names the result is empty.
    EXPECT_TRUE(photos_sharing_a_file_name({{"100MEDIA/DJI_0001.JPG", at(1)},
                                            {"101MEDIA/DJI_0002.JPG", at(2)},
                                            {"DJI_0003.JPG", at(3)}})
                    .empty());
}

TEST(ImportedNames, TheRefusalNamesThePairsWhatTheImporterMatchesAndHowToFixIt) {
    // Three groups, so that a listing limit can lie above or below their number.
    const std::vector<std::vector<std::string>> groups{
        {"100MEDIA/DJI_0001.JPG", "101MEDIA/DJI_0001.JPG"},
        {"100MEDIA/DJI_0002.JPG", "101MEDIA/DJI_0002.JPG"},
        {"100MEDIA/DJI_0003.JPG", "101MEDIA/DJI_0003.JPG"}};
    // Both full messages end in this same advice. Its example takes the second photo of the first
    // group and joins folder and file name with an underscore, so changing the groups above
    // changes this text too.
    const std::string fix =
        "rename the photos so that no two share a file name (101MEDIA/DJI_0001.JPG as "
        "101MEDIA_DJI_0001.JPG, say), or geotag each subfolder on its own (it as the photos "
        "folder) into a file of its own, for a project of its own; the reference CSV and the KML "
        "keep the subfolders";
    // The limit of 5 exceeds the three groups, so each is listed and no line about further names
    // follows.
    EXPECT_EQ(shared_file_name_refusal("pix4d", groups, 5),
              "the PIX4D image geolocation file is not written: PIX4Dmatic finds an image's "
              "geolocation row by the image name alone, and 3 file names are shared by photos of "
              "this flight (a numbering that restarted in another folder):\n"
              "DJI_0001.JPG: 100MEDIA/DJI_0001.JPG, 101MEDIA/DJI_0001.JPG\n"
              "DJI_0002.JPG: 100MEDIA/DJI_0002.JPG, 101MEDIA/DJI_0002.JPG\n"
              "DJI_0003.JPG: 100MEDIA/DJI_0003.JPG, 101MEDIA/DJI_0003.JPG\n" +
                  fix);
    // With a limit of 1 the first group is listed and the other 3 - 1 = 2 are only counted, while
    // the opening sentence still gives the full 3.
    EXPECT_EQ(shared_file_name_refusal("odm", groups, 1),
              "OpenDroneMap's geo.txt is not written: OpenDroneMap reads every image from one "
              "images folder and finds its geo.txt line by the file name alone, and 3 file names "
              "are shared by photos of this flight (a numbering that restarted in another "
              "folder):\n"
              "DJI_0001.JPG: 100MEDIA/DJI_0001.JPG, 101MEDIA/DJI_0001.JPG\n"
              "and 2 more shared file names\n" +
                  fix);
    // A single group switches the wording to the singular, "1 file name is shared". Only the
    // beginning is compared, so the list and the advice are left to the two checks above.
    EXPECT_TRUE(shared_file_name_refusal("metashape", {groups[0]}, 5)
                    .starts_with("the Metashape reference file is not written: Metashape finds a "
                                 "camera's reference row by its label, the file name alone, and 1 "
                                 "file name is shared"));
}

} // namespace
