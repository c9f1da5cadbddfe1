// The example flight saved into two numbered folders, 100MEDIA and 101MEDIA, through every format
// of --geotag: the reference CSV and the KML name each photo with its folder; PIX4D, Metashape and
// geo.txt by its file name alone, as their importers match it, and they are refused where the
// numbering restarted in the second folder, which the CSV and the KML still take.

#include "cli_main.hpp"
#include "cli_support.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

namespace fs = std::filesystem;

// The example's photos 1 to 50 in 100MEDIA, 51 to 99 in 101MEDIA, under their own numbers or, with
// the numbering restarted, as 101MEDIA/DJI_0001.JPG to DJI_0049.JPG.
class GeotagSubfolders : public ::testing::Test {
  protected:
    temp_folder folder;
    std::string obs = folder / "photo_flight.obs";
    std::string pos = folder / "photo_flight_events.pos";
    std::string photos = folder / "photos";
    fs::path examples = fs::path(TESSIVANE_SOURCE_DIR) / "examples";

    GeotagSubfolders() {
        for (const char* name : {"photo_flight.obs", "photo_flight_events.pos"})
            fs::copy_file(examples / name, folder.path() / name);
    }

    // The name photo n of the example gets in the split folder.
    static std::string split_name(int n, bool restarted) {
        char name[40];
        std::snprintf(name, sizeof name, "%s/DJI_%04d.JPG", n <= 50 ? "100MEDIA" : "101MEDIA",
                      n <= 50 || !restarted ? n : n - 50);
        return name;
    }

    void split(bool restarted) {
        for (const char* sub : {"100MEDIA", "101MEDIA"})
            fs::create_directories(fs::path(photos) / sub);
        for (int n = 1; n <= 99; ++n) {
            char name[20];
            std::snprintf(name, sizeof name, "DJI_%04d.JPG", n);
            fs::copy_file(examples / "photo_flight_photos" / name,
                          fs::path(photos) / split_name(n, restarted));
        }
    }

    cli_result geotag(const std::string& format, const std::string& output,
                      const std::string& photos_folder = "") {
        return run_cli_with({"--geotag", pos, "--photos",
                             photos_folder.empty() ? photos : photos_folder, "--format", format,
                             "-o", output, obs});
    }
};

// The rows of a reference file: name to latitude, in the layout of each format.
std::map<std::string, std::string> latitudes_in(const std::string& format,
                                                const std::string& text) {
    std::map<std::string, std::string> latitudes;
    std::istringstream lines(text);
    std::string line;
    const char separator = format == "odm" ? ' ' : ',';
    // The latitude's field: after the longitude in Metashape's layout and geo.txt.
    const int field = format == "odm" || format == "metashape" ? 2 : 1;
    while (std::getline(lines, line)) {
        if (line.starts_with("#") || line.starts_with("EPSG:") || line.starts_with("name,"))
            continue;
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part, separator);)
            fields.push_back(part);
        latitudes[fields.at(0)] = fields.at(field);
    }
    return latitudes;
}

// The file name of a photo of a subfolder.
std::string without_folder(const std::string& name) {
    return name.substr(name.rfind('/') + 1);
}

} // namespace

// Every format, its rows named as its importer matches them, each with the latitude the reference
// CSV gives the photo of that name.
TEST_F(GeotagSubfolders, EachFormatNamesThePhotosAsItsImporterMatchesThem) {
    split(false);
    ASSERT_EQ(geotag("csv", folder / "reference.csv").status, cli_warning);
    const std::map<std::string, std::string> reference =
        latitudes_in("csv", read_bytes(folder / "reference.csv"));
    ASSERT_EQ(reference.size(), 97u); // marks 35 and 67 were not solved
    EXPECT_TRUE(reference.count("101MEDIA/DJI_0051.JPG"));
    EXPECT_TRUE(reference.count("100MEDIA/DJI_0001.JPG"));

    std::map<std::string, std::string> by_file_name;
    for (const auto& [name, latitude] : reference)
        by_file_name[without_folder(name)] = latitude;
    for (const char* format : {"pix4d", "metashape", "odm"}) {
        const cli_result result = geotag(format, folder / (std::string(format) + ".txt"));
        EXPECT_EQ(result.status, cli_warning) << result.err; // two marks without a photo
        const std::string text = read_bytes(folder / (std::string(format) + ".txt"));
        EXPECT_EQ(latitudes_in(format, text), by_file_name) << format;
        EXPECT_EQ(text.find("MEDIA"), std::string::npos) << format;
    }

    ASSERT_EQ(geotag("kml", folder / "flight.kml").status, cli_warning);
    const std::string kml = read_bytes(folder / "flight.kml");
    for (int n : {1, 50, 51, 99})
        EXPECT_NE(kml.find("<name>" + split_name(n, false) + "</name>"), std::string::npos) << n;

    // A blank in a folder's name does not reach geo.txt, which holds the file name alone.
    fs::rename(fs::path(photos) / "101MEDIA", fs::path(photos) / "101 MEDIA");
    const cli_result blank = geotag("odm", folder / "blank.txt");
    EXPECT_EQ(blank.status, cli_warning) << blank.err;
    EXPECT_EQ(blank.err.find("left out"), std::string::npos) << blank.err;
    EXPECT_EQ(latitudes_in("odm", read_bytes(folder / "blank.txt")), by_file_name);
}

// With the numbering restarted, 49 file names are each two photos': the formats whose importers
// match file names are refused naming them and write nothing; the CSV and the KML keep the
// folders apart and give each photo its own mark's position.
TEST_F(GeotagSubfolders, ARestartedNumberingIsRefusedWhereTheImporterMatchesFileNames) {
    split(true);
    const struct {
        const char* format;
        const char* refusal;
    } refused[] = {
        {"pix4d", "the PIX4D image geolocation file is not written: PIX4Dmatic finds an image's "
                  "geolocation row by the image name alone, and 49 file names are shared"},
        {"metashape", "the Metashape reference file is not written: Metashape finds a camera's "
                      "reference row by its label, the file name alone, and 49 file names are "
                      "shared"},
        {"odm", "OpenDroneMap's geo.txt is not written: OpenDroneMap reads every image from one "
                "images folder and finds its geo.txt line by the file name alone, and 49 file "
                "names are shared"},
    };
    for (const auto& r : refused) {
        const std::string output = folder / (std::string(r.format) + ".txt");
        const cli_result result = geotag(r.format, output);
        EXPECT_EQ(result.status, cli_warning) << r.format;
        EXPECT_TRUE(result.err.starts_with(std::string("warning: ") + r.refusal)) << result.err;
        for (const char* pair : {"\nDJI_0001.JPG: 100MEDIA/DJI_0001.JPG, 101MEDIA/DJI_0001.JPG\n",
                                 "\nDJI_0049.JPG: 100MEDIA/DJI_0049.JPG, 101MEDIA/DJI_0049.JPG\n"})
            EXPECT_NE(result.err.find(pair), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("DJI_0050.JPG:"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("\nrename the photos so that no two share a file name"),
                  std::string::npos)
            << result.err;
        EXPECT_FALSE(fs::exists(output)) << r.format;
    }

    // The CSV and the KML take the flight, each photo at its own mark's latitude.
    const cli_result unsplit = run_cli_with(
        {"--geotag", pos, "--photos", (examples / "photo_flight_photos").string(), obs});
    ASSERT_EQ(unsplit.status, cli_warning) << unsplit.err;
    const std::map<std::string, std::string> truth = latitudes_in("csv", unsplit.out);
    ASSERT_EQ(geotag("csv", folder / "reference.csv").status, cli_warning);
    const std::map<std::string, std::string> split_rows =
        latitudes_in("csv", read_bytes(folder / "reference.csv"));
    EXPECT_EQ(split_rows.size(), 97u);
    for (int n = 1; n <= 99; ++n) {
        char original[20];
        std::snprintf(original, sizeof original, "DJI_%04d.JPG", n);
        EXPECT_EQ(split_rows.count(split_name(n, true)), truth.count(original)) << n;
        if (truth.count(original)) {
            EXPECT_EQ(split_rows.at(split_name(n, true)), truth.at(original)) << n;
        }
    }
    ASSERT_EQ(geotag("kml", folder / "flight.kml").status, cli_warning);
    const std::string kml = read_bytes(folder / "flight.kml");
    EXPECT_NE(kml.find("<name>100MEDIA/DJI_0001.JPG</name>"), std::string::npos);
    EXPECT_NE(kml.find("<name>101MEDIA/DJI_0001.JPG</name>"), std::string::npos);

    // The fix it gives, one file per folder, places the second folder's photos as the CSV does.
    const cli_result second = geotag("pix4d", folder / "101MEDIA.txt", photos + "/101MEDIA");
    EXPECT_EQ(second.status, cli_warning) << second.err;
    std::map<std::string, std::string> expected;
    for (const auto& [name, latitude] : split_rows)
        if (name.starts_with("101MEDIA/")) expected[without_folder(name)] = latitude;
    EXPECT_EQ(expected.size(), 48u);
    EXPECT_EQ(latitudes_in("pix4d", read_bytes(folder / "101MEDIA.txt")), expected);
}
