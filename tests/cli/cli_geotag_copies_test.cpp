// --geotag writing geotagged copies of the photos (--format exif) and a KML file of their
// positions (--format kml), on the example flight whose truth is known: 99 photos, the positioning
// result lacks the marks of DJI_0034.JPG and DJI_0065.JPG. The copies are read back with exiftool
// where it is installed.

#include "cli_main.hpp"
#include "cli_photos.hpp"
#include "cli_support.hpp"
#include "geotag_flight.hpp"
#include "photo_bytes.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

using namespace tessivane;
using namespace tessivane::testing;

namespace fs = std::filesystem;

namespace {

bool has_exiftool() {
#ifdef _WIN32
    return false;
#else
    return fs::exists("/usr/bin/exiftool");
#endif
}

// A position as a reference CSV row or exiftool gives it.
struct read_position {
    double latitude = 0, longitude = 0, height = 0;
};

// The comma-separated fields of a line.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',')
            fields.emplace_back();
        else if (c != '\n' && c != '\r')
            fields.back().push_back(c);
    }
    return fields;
}

// The reference CSV's rows: photo name to its position.
std::map<std::string, read_position> positions_of_csv(const std::string& csv) {
    std::map<std::string, read_position> positions;
    const std::vector<std::string> lines = lf_lines(csv);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = fields_of(lines[i]);
        positions[f.at(0)] = {std::stod(f.at(1)), std::stod(f.at(2)), std::stod(f.at(3))};
    }
    return positions;
}

// exiftool's reading of the GPS position of every file in a folder, by file name.
std::map<std::string, read_position> exiftool_positions(const fs::path& folder) {
    const auto [status, printed] =
        run_program({"/usr/bin/exiftool", "-n", "-csv", "-GPSLatitude", "-GPSLatitudeRef",
                     "-GPSLongitude", "-GPSAltitude", "-GPSAltitudeRef", folder.string()});
    EXPECT_EQ(status, 0) << printed.substr(0, 400);
    std::map<std::string, read_position> positions;
    for (const std::string& line : lf_lines(printed)) {
        const std::vector<std::string> f = fields_of(line);
        if (f.size() != 6 || f[0] == "SourceFile" || f[1].empty()) continue;
        // Unsigned values with their refs: north and above the ellipsoid for this flight.
        EXPECT_EQ(f[2], "N") << line;
        EXPECT_EQ(f[5], "0") << line;
        positions[fs::path(f[0]).filename().string()] = {std::stod(f[1]), std::stod(f[3]),
                                                         std::stod(f[4])};
    }
    return positions;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> contents_of(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : files_in(folder))
        contents[name] = read_bytes((folder / name).string());
    return contents;
}

class GeotagCopies : public ::testing::Test {
  protected:
    temp_folder folder;
    std::string obs = folder / "photo_flight.obs";
    std::string photos = folder / "photo_flight_photos";
    std::string pos = folder / "photo_flight_events.pos";
    std::map<std::string, std::string> originals;

    GeotagCopies() {
        const fs::path examples = std::string(TESSIVANE_SOURCE_DIR) + "/examples";
        for (const char* name : {"photo_flight.obs", "photo_flight_events.pos"})
            fs::copy_file(examples / name, folder.path() / name);
        fs::copy(examples / "photo_flight_photos", folder.path() / "photo_flight_photos");
        originals = contents_of(photos);
    }

    cli_result geotag(const std::string& format, const std::string& output,
                      const std::string& positions = "") {
        return run_cli_with({"--geotag", positions.empty() ? pos : positions, "--photos", photos,
                             "--format", format, "-o", output, obs});
    }

    // The positions the reference CSV gives the photos.
    std::map<std::string, read_position> reference() {
        const cli_result csv = run_cli_with({"--geotag", pos, "--photos", photos, obs});
        EXPECT_EQ(csv.status, cli_warning) << csv.err;
        return positions_of_csv(csv.out);
    }

    void expect_inputs_unchanged() {
        EXPECT_EQ(contents_of(photos), originals);
        const fs::path examples = std::string(TESSIVANE_SOURCE_DIR) + "/examples";
        EXPECT_EQ(read_bytes(pos), read_bytes((examples / "photo_flight_events.pos").string()));
        EXPECT_EQ(read_bytes(obs), read_bytes((examples / "photo_flight.obs").string()));
    }
};

// The Exif time tags of a photo taken at camera time: DateTimeOriginal and its sub-seconds.
std::vector<tag_entry> camera_time_tags(date_time camera) {
    const std::string text = pos_time_text(camera);
    std::string exif_time = text.substr(0, 19);
    std::replace(exif_time.begin(), exif_time.end(), '/', ':');
    return {text_tag(0x9003, exif_time), text_tag(0x9291, text.substr(20))};
}

} // namespace

// A copy of each placed photo, and only of those, in a folder made for them; exiftool reads
// each copy's position as the reference file gives it, to 1e-9 degrees and 1 mm, and the
// photo's own tags as they were.
TEST_F(GeotagCopies, EveryPlacedPhotoGetsACopyWithItsOwnPosition) {
    const std::string copies = folder / "out/geotagged";
    const cli_result result = geotag("exif", copies);
    EXPECT_EQ(result.status, cli_warning) << result.err; // two photos without a position
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("DJI_0034.JPG: its mark 35 at 2024-09-12 10:30:03.4738550 was not "
                              "solved\nDJI_0065.JPG: its mark 67 at 2024-09-12 10:31:17.5223650 "
                              "was not solved\npositions given: 97 of 99 photos\n"
                              "geotagged copies of 97 photos written to " +
                              copies +
                              "; their heights are ellipsoidal (WGS-84), as the .pos gives "
                              "them, where Exif readers say \"Above Sea Level\"\n"),
              std::string::npos)
        << result.err;
    const std::map<std::string, read_position> placed = reference();
    ASSERT_EQ(placed.size(), 97u);
    std::vector<std::string> placed_names;
    for (const auto& [name, position] : placed)
        placed_names.push_back(name);
    EXPECT_EQ(files_in(copies), placed_names);
    expect_inputs_unchanged();
    // Each copy holds its photo's image data, from its start of scan (FF DA, which the
    // entropy-coded data cannot hold) to its end.
    const std::string start_of_scan("\xff\xda", 2);
    for (const std::string& name : placed_names) {
        const std::string copy = read_bytes(copies + "/" + name);
        const std::string& photo = originals.at(name);
        ASSERT_NE(photo.rfind(start_of_scan), std::string::npos) << name;
        EXPECT_EQ(copy.substr(copy.rfind(start_of_scan)), photo.substr(photo.rfind(start_of_scan)))
            << name;
        EXPECT_GT(copy.rfind(start_of_scan), photo.rfind(start_of_scan)) << name;
    }

    if (!has_exiftool()) GTEST_SKIP() << "exiftool is not installed";
    const std::map<std::string, read_position> read = exiftool_positions(copies);
    ASSERT_EQ(read.size(), placed.size());
    for (const auto& [name, expected] : placed) {
        const read_position& got = read.at(name);
        EXPECT_NEAR(got.latitude, expected.latitude, 1e-9) << name;
        EXPECT_NEAR(got.longitude, expected.longitude, 1e-9) << name;
        EXPECT_NEAR(got.height, expected.height, 0.001) << name;
    }
    const auto tags = [](const std::string& file) {
        return run_program({"/usr/bin/exiftool", "-n", "-s", "-DateTimeOriginal",
                            "-SubSecTimeOriginal", "-Model", file});
    };
    EXPECT_EQ(tags(copies + "/DJI_0042.JPG"), tags(photos + "/DJI_0042.JPG"));
}

// A file in the folder that is no copy of the photo is not replaced: the photo is named and not
// copied, the others are. A second run replaces its own earlier copies with the new positions.
TEST_F(GeotagCopies, AnUnrelatedFileStaysAndARerunReplacesItsOwnCopies) {
    const std::string copies = folder / "copies";
    fs::create_directory(copies);
    const std::string unrelated = originals.at("DJI_0003.JPG");
    write_bytes(copies + "/DJI_0002.JPG", unrelated);
    write_bytes(copies + "/notes.txt", "mine\n");

    // A first run from other positions: the same rows a kilometre further north.
    std::string moved = read_bytes(pos);
    for (std::size_t at = moved.find("  47.3"); at != std::string::npos;
         at = moved.find("  47.3", at + 1))
        moved[at + 5] = '4';
    write_bytes(folder / "moved_events.pos", moved);
    cli_result result = geotag("exif", copies, folder / "moved_events.pos");
    EXPECT_EQ(result.status, cli_warning);
    // The file named as the writer names it (with the platform's separator before the name).
    const std::string refused = "DJI_0002.JPG is there already and is no earlier copy of it: "
                                "not copied\n";
    EXPECT_NE(result.err.find(refused + "geotagged copies of 96 photos written to " + copies),
              std::string::npos)
        << result.err;
    const std::map<std::string, std::string> first = contents_of(copies);

    result = geotag("exif", copies);
    EXPECT_EQ(result.status, cli_warning);
    EXPECT_NE(result.err.find("\nDJI_0002.JPG: " + copies), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(refused + "geotagged copies of 96 photos written to " + copies),
              std::string::npos)
        << result.err;
    EXPECT_EQ(read_bytes(copies + "/DJI_0002.JPG"), unrelated);
    EXPECT_EQ(read_bytes(copies + "/notes.txt"), "mine\n");

    // Every earlier copy now holds what a run into an empty folder writes.
    const std::string fresh = folder / "fresh";
    EXPECT_EQ(geotag("exif", fresh).status, cli_warning);
    const std::map<std::string, std::string> second = contents_of(copies);
    std::size_t compared = 0;
    for (const auto& [name, bytes] : contents_of(fresh)) {
        if (name == "DJI_0002.JPG") continue;
        EXPECT_EQ(second.at(name), bytes) << name;
        EXPECT_NE(first.at(name), bytes) << name << " kept its first position";
        ++compared;
    }
    EXPECT_EQ(compared, 96u);
    expect_inputs_unchanged();
}

// Outputs that are inputs, or not a folder, are refused before anything is written; --format
// exif without a folder is bad usage.
TEST_F(GeotagCopies, RefusedFoldersWriteNothing) {
    write_bytes(folder / "a_file", "kept\n");
    const struct {
        std::string output;
        int status;
        std::string says;
    } cases[] = {
        {photos, cli_failed, " (the photos folder): give another"},
        {folder / "photo_flight_photos/.", cli_failed, " (the photos folder): give another"},
        {folder / "photo_flight_photos/../photo_flight_photos", cli_failed, "the photos folder"},
        {pos, cli_failed, " (the positioning result): give another"},
        {obs, cli_failed, " (the observation file): give another"},
        {folder / "a_file", cli_failed,
         folder / "a_file" + " is not a folder: --format exif writes geotagged copies"},
        {"-", cli_usage, geotag::copy_folder_needed_text},
        {"", cli_usage, geotag::copy_folder_needed_text},
    };
    for (const auto& c : cases) {
        const cli_result result = geotag("exif", c.output);
        EXPECT_EQ(result.status, c.status) << c.output;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    const cli_result without_o =
        run_cli_with({"--geotag", pos, "--photos", photos, "--format", "exif", obs});
    EXPECT_EQ(without_o.status, cli_usage);
    EXPECT_TRUE(
        without_o.err.starts_with("tessivane-cli: " + std::string(geotag::copy_folder_needed_text)))
        << without_o.err;
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"a_file", "photo_flight.obs", "photo_flight_events.pos",
                                        "photo_flight_photos"}));
    EXPECT_EQ(read_bytes(folder / "a_file"), "kept\n");
    expect_inputs_unchanged();
}

// A positioning result that places nothing makes no folder.
TEST_F(GeotagCopies, APositioningResultThatPlacesNothingMakesNoFolder) {
    write_bytes(folder / "empty_events.pos", pos_header());
    const cli_result result = geotag("exif", folder / "copies", folder / "empty_events.pos");
    EXPECT_EQ(result.status, cli_warning);
    EXPECT_NE(result.err.find("holds no position rows"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder.path() / "copies"));
}

// Whether the XML's elements close in order, each start tag with its end tag.
bool elements_balance(const std::string& xml) {
    std::vector<std::string> open;
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        const std::size_t end = xml.find('>', at);
        if (end == std::string::npos) return false;
        const std::string tag = xml.substr(at + 1, end - at - 1);
        if (tag.starts_with("?") || tag.ends_with("/")) continue;
        if (tag.starts_with("/")) {
            if (open.empty() || open.back() != tag.substr(1)) return false;
            open.pop_back();
        } else {
            open.push_back(tag.substr(0, tag.find(' ')));
        }
    }
    return open.empty();
}

// The KML file holds a placemark for each placed photo at the reference file's position, with
// its mark, residual and status; standard output or a file, as the reference file.
TEST_F(GeotagCopies, KmlHoldsAPlacemarkForEachPlacedPhoto) {
    const cli_result printed =
        run_cli_with({"--geotag", pos, "--photos", photos, "--format", "kml", obs});
    EXPECT_EQ(printed.status, cli_warning);
    EXPECT_NE(printed.err.find("positions given: 97 of 99 photos\nKML of 97 photos written to "
                               "standard output\n"),
              std::string::npos)
        << printed.err;
    const std::string& kml = printed.out;
    EXPECT_TRUE(kml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml "));
    EXPECT_NE(kml.find("<name>photo_flight_photos</name>"), std::string::npos);
    EXPECT_TRUE(elements_balance(kml));
    const std::map<std::string, read_position> placed = reference();
    std::size_t placemarks = 0;
    for (std::size_t at = kml.find("<Placemark>"); at != std::string::npos;
         at = kml.find("<Placemark>", at + 1)) {
        ++placemarks;
        const std::size_t name = kml.find("<name>", at) + 6;
        const std::string photo = kml.substr(name, kml.find("</name>", name) - name);
        ASSERT_TRUE(placed.count(photo)) << photo;
        const std::size_t point = kml.find("<coordinates>", at) + 13;
        const std::vector<std::string> lon_lat =
            fields_of(kml.substr(point, kml.find("</coordinates>", point) - point));
        ASSERT_EQ(lon_lat.size(), 2u);
        EXPECT_NEAR(std::stod(lon_lat[0]), placed.at(photo).longitude, 1e-9) << photo;
        EXPECT_NEAR(std::stod(lon_lat[1]), placed.at(photo).latitude, 1e-9) << photo;
    }
    EXPECT_EQ(placemarks, 97u);
    // The truth: DJI_0049 has mark 51 (the photo of mark 50 was never saved).
    EXPECT_NE(kml.find("<name>DJI_0049.JPG</name>\n      <description>mark 51, residual "),
              std::string::npos);
    EXPECT_EQ(kml.find("DJI_0034.JPG"), std::string::npos);

    const cli_result to_file = geotag("kml", folder / "flight.kml");
    EXPECT_EQ(to_file.status, cli_warning);
    EXPECT_EQ(to_file.out, "");
    EXPECT_NE(to_file.err.find("KML of 97 photos written to " + folder / "flight.kml"),
              std::string::npos);
    EXPECT_EQ(read_bytes(folder / "flight.kml"), native_text(kml));
    if (fs::exists("/usr/bin/xmllint")) {
        const auto [status, said] =
            run_program({"/usr/bin/xmllint", "--noout", folder / "flight.kml"});
        EXPECT_EQ(status, 0) << said;
    }
    // The inputs are refused as for the reference file.
    for (const std::string& input : {pos, obs, photos + "/DJI_0001.JPG"}) {
        const cli_result refused = geotag("kml", input);
        EXPECT_EQ(refused.status, cli_failed) << input;
        EXPECT_NE(refused.err.find("would replace"), std::string::npos) << refused.err;
    }
    expect_inputs_unchanged();
}

// A TIFF-based photo gets its position but no copy, and is named for it; --help says so.
TEST(GeotagCopiesRefused, ATiffBasedPhotoIsPlacedAndNamedButNotCopied) {
    temp_folder folder;
    flight_plan plan;
    plan.marks = 12;
    const made_flight flight = make_flight(folder.path(), plan);
    // DJI_0005 as a DNG with the JPEG's time.
    const date_time camera =
        flight.mark_times[4] + plan.camera_offset + std::chrono::milliseconds(3 + 5);
    fs::remove(flight.photos + "/DJI_0005.JPG");
    write_bytes(flight.photos + "/DJI_0005.DNG",
                make_tiff({text_tag(0x0131, "Maker")}, camera_time_tags(camera)).bytes);
    const std::string copies = folder / "copies";
    const cli_result result = run_cli_with({"--geotag", flight.positions, "--photos", flight.photos,
                                            "--format", "exif", "-o", copies, flight.observation});
    EXPECT_EQ(result.status, cli_warning) << result.err;
    EXPECT_NE(result.err.find("positions given: 12 of 12 photos\nDJI_0005.DNG: a TIFF-based photo; "
                              "copies are made of JPEG photos only: not copied\n"
                              "geotagged copies of 11 photos written to "),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(fs::path(copies) / "DJI_0005.DNG"));
    // The help's words, wherever its lines break.
    std::string help;
    for (const char c : run_cli_with({"--help"}).out)
        if (c != ' ' && c != '\n')
            help += c;
        else if (!help.empty() && help.back() != ' ')
            help += ' ';
    EXPECT_NE(help.find("a geotagged copy of every JPEG photo that got a position"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("a TIFF-based photo (.tif, .dng, raw) and a photo that cannot be written "
                        "safely are named and not copied"),
              std::string::npos)
        << help;
}

// A photo the writer refuses is named with its reason and not copied; the run goes on.
TEST(GeotagCopiesRefused, APhotoThatCannotBeWrittenSafelyIsNamedAndTheOthersCopied) {
    temp_folder folder;
    flight_plan plan;
    plan.marks = 12;
    const made_flight flight = make_flight(folder.path(), plan);
    // DJI_0005.JPG again with its own time, its Exif segment too full for the GPS directory.
    const date_time camera =
        flight.mark_times[4] + plan.camera_offset + std::chrono::milliseconds(3 + 5);
    const std::string full = jpeg_with_exif(
        make_tiff({text_tag(0x0131, "Maker")}, camera_time_tags(camera), {false, 65400}).bytes);
    write_bytes(flight.photos + "/DJI_0005.JPG", full);
    const std::string copies = folder / "copies";
    const cli_result result = run_cli_with({"--geotag", flight.positions, "--photos", flight.photos,
                                            "--format", "exif", "-o", copies, flight.observation});
    EXPECT_EQ(result.status, cli_warning) << result.err;
    EXPECT_NE(result.err.find("positions given: 12 of 12 photos\nDJI_0005.JPG: its Exif segment "
                              "would pass 64 KiB with the GPS directory ("),
              std::string::npos)
        << result.err;
    EXPECT_NE(
        result.err.find(": not copied\ngeotagged copies of 11 photos written to " + copies +
                        "; their heights are ellipsoidal (WGS-84), as the .pos gives them, where "
                        "Exif readers say \"Above Sea Level\"\n"),
        std::string::npos)
        << result.err;
    std::vector<std::string> expected;
    for (const std::string& name : flight.photo_name)
        if (name != "DJI_0005.JPG") expected.push_back(name);
    EXPECT_EQ(files_in(copies), expected);
    EXPECT_EQ(read_bytes(flight.photos + "/DJI_0005.JPG"), full);

    // A flight where every photo is placed and copied finishes.
    fs::create_directory(folder.path() / "whole");
    const made_flight whole = make_flight(folder.path() / "whole", plan);
    const cli_result complete =
        run_cli_with({"--geotag", whole.positions, "--photos", whole.photos, "--format", "exif",
                      "-o", folder / "all", whole.observation});
    EXPECT_EQ(complete.status, cli_finished) << complete.err;
    EXPECT_EQ(files_in(folder.path() / "all"), whole.photo_name);
}

namespace {

// A photo of the flight's mark n with its own time, and an XMP segment holding the packet.
std::string flight_photo_with_xmp(const made_flight& flight, const flight_plan& plan, int mark,
                                  const std::string& packet) {
    const date_time camera = flight.mark_times[std::size_t(mark - 1)] + plan.camera_offset +
                             std::chrono::milliseconds(3);
    std::string jpeg =
        jpeg_with_exif(make_tiff({text_tag(0x0131, "Maker")}, camera_time_tags(camera)).bytes);
    const std::string name("http://ns.adobe.com/xap/1.0/\0", 29);
    const std::size_t length = 2 + name.size() + packet.size();
    std::string segment = "\xff\xe1";
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xff);
    const std::size_t exif_end =
        4 + (static_cast<unsigned char>(jpeg[4]) << 8 | static_cast<unsigned char>(jpeg[5]));
    return jpeg.insert(exif_end, segment + name + packet);
}

// An XMP packet around a description, with padding before its end.
std::string xmp_packet_around(const std::string& description, std::size_t padding) {
    return "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
           description + "\n </rdf:RDF>\n</x:xmpmeta>\n" + std::string(padding, ' ') +
           "\n<?xpacket end=\"w\"?>";
}

} // namespace

// A copy that leaves out what it could have held is named with the writer's note, and the run
// finishes; DJI's fix fields tell the positioning result's fixed solutions.
TEST(GeotagCopiesNoted, ACopyWithoutTheAccuraciesIsNamedAndDjiFixFieldsTellTheSolution) {
    temp_folder folder;
    flight_plan plan;
    plan.marks = 8;
    const made_flight flight = make_flight(folder.path(), plan);
    // DJI_0005.JPG with a packet that fills its segment but holds no position.
    const std::string start = "  <rdf:Description rdf:about=\"\" "
                              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"";
    const std::string bare = xmp_packet_around(start + "\"/>", 0);
    const std::string full =
        xmp_packet_around(start + std::string(65533 - 29 - bare.size() - 5, 'x') + "\"/>", 0);
    write_bytes(flight.photos + "/DJI_0005.JPG", flight_photo_with_xmp(flight, plan, 5, full));
    // DJI_0006.JPG with DJI's position and the fix fields of a single solution.
    write_bytes(
        flight.photos + "/DJI_0006.JPG",
        flight_photo_with_xmp(
            flight, plan, 6,
            xmp_packet_around(
                "  <rdf:Description rdf:about=\"\" "
                "xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\"\n"
                "   drone-dji:GpsStatus=\"Normal\"\n   drone-dji:AltitudeType=\"GpsFusionAlt\"\n"
                "   drone-dji:GpsLatitude=\"+40.5637811\"\n"
                "   drone-dji:GpsLongitude=\"-79.7649628\"\n"
                "   drone-dji:AbsoluteAltitude=\"+221.404\"\n   drone-dji:RtkFlag=\"16\"\n"
                "   drone-dji:RtkStdLon=\"1.37450\"\n   drone-dji:RtkStdLat=\"1.56316\"\n"
                "   drone-dji:RtkStdHgt=\"2.96527\"/>",
                200)));
    const std::string copies = folder / "copies";
    const cli_result result = run_cli_with({"--geotag", flight.positions, "--photos", flight.photos,
                                            "--format", "exif", "-o", copies, flight.observation});
    EXPECT_EQ(result.status, cli_finished) << result.err;
    EXPECT_NE(result.err.find("positions given: 8 of 8 photos\nDJI_0005.JPG: its XMP has no room "
                              "for Pix4D's Camera:GPSXYAccuracy and Camera:GPSZAccuracy: copied "
                              "without them\ngeotagged copies of 8 photos written to " +
                              copies + "; their heights are ellipsoidal"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(files_in(copies), flight.photo_name);

    if (!has_exiftool()) GTEST_SKIP() << "exiftool is not installed";
    const auto [status, printed] = run_program({"/usr/bin/exiftool", "-a", "-n", "-s", "-s", "-s",
                                                "-XMP-drone-dji:all", copies + "/DJI_0006.JPG"});
    EXPECT_EQ(status, 0);
    char latitude[32];
    std::snprintf(latitude, sizeof latitude, "%+.10f", latitude_of_mark(6));
    EXPECT_EQ(printed, std::string(latitude) + "\n8.5401968060\n+506.0000\n50\n0.00720\n0.00710\n"
                                               "0.01130\n")
        << printed;
}

// A flight saved into two numbered folders, one shot there also as a DNG of its own: every output
// names the files with their folder, the copies go into the same folders of the output folder, the
// DNG is placed and listed but not copied, and the summary names the folders read.
TEST(GeotagCopiesSubfolders, PhotosOfSubfoldersKeepTheirFolderInEveryOutput) {
    temp_folder folder;
    flight_plan plan;
    plan.marks = 12;
    const made_flight flight = make_flight(folder.path(), plan);
    const fs::path photos = flight.photos;
    for (const char* sub : {"100MEDIA", "101MEDIA"})
        fs::create_directory(photos / sub);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < flight.photo_name.size(); ++i) {
        const std::string name = (i < 6 ? "100MEDIA/" : "101MEDIA/") + flight.photo_name[i];
        fs::rename(photos / flight.photo_name[i], photos / name);
        names.push_back(name);
    }
    // The photo of mark 5 as a DNG with the JPEG's time.
    const date_time camera =
        flight.mark_times[4] + plan.camera_offset + std::chrono::milliseconds(3 + 5);
    fs::remove(photos / names[4]);
    names[4] = "100MEDIA/DJI_0005.DNG";
    write_bytes((photos / names[4]).string(), make_tiff({}, camera_time_tags(camera)).bytes);
    const std::map<std::string, std::string> before = {
        {names[0], read_bytes((photos / names[0]).string())},
        {names[4], read_bytes((photos / names[4]).string())}};

    const cli_result csv =
        run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, flight.observation});
    EXPECT_EQ(csv.status, cli_finished) << csv.err;
    EXPECT_NE(csv.err.find("\nphotos read from subfolders: 100MEDIA, 101MEDIA\ncamera clock: "),
              std::string::npos)
        << csv.err;
    const std::map<std::string, read_position> placed = positions_of_csv(csv.out);
    std::vector<std::string> placed_names;
    for (const auto& [name, position] : placed)
        placed_names.push_back(name);
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(placed_names, sorted);
    EXPECT_NEAR(placed.at("100MEDIA/DJI_0005.DNG").latitude, latitude_of_mark(5), 1e-9);
    EXPECT_NEAR(placed.at("101MEDIA/DJI_0012.JPG").latitude, latitude_of_mark(12), 1e-9);

    const std::string copies = folder / "copies";
    const cli_result copied = run_cli_with({"--geotag", flight.positions, "--photos", flight.photos,
                                            "--format", "exif", "-o", copies, flight.observation});
    EXPECT_EQ(copied.status, cli_warning) << copied.err;
    EXPECT_NE(copied.err.find("100MEDIA/DJI_0005.DNG: a TIFF-based photo; copies are made of JPEG "
                              "photos only: not copied\ngeotagged copies of 11 photos written to "),
              std::string::npos)
        << copied.err;
    EXPECT_EQ(files_in(copies), (std::vector<std::string>{"100MEDIA", "101MEDIA"}));
    EXPECT_EQ(files_in(fs::path(copies) / "100MEDIA"),
              (std::vector<std::string>{"DJI_0001.JPG", "DJI_0002.JPG", "DJI_0003.JPG",
                                        "DJI_0004.JPG", "DJI_0006.JPG"}));
    EXPECT_EQ(files_in(fs::path(copies) / "101MEDIA").size(), 6u);
    // A rerun replaces its own copies in their folders.
    EXPECT_EQ(run_cli_with({"--geotag", flight.positions, "--photos", flight.photos, "--format",
                            "exif", "-o", copies, flight.observation})
                  .status,
              cli_warning);
    // A reference file is not written over a photo of a subfolder.
    const cli_result over = run_cli_with({"--geotag", flight.positions, "--photos", flight.photos,
                                          "-o", (photos / names[0]).string(), flight.observation});
    EXPECT_EQ(over.status, cli_failed) << over.err;
    EXPECT_NE(over.err.find("would replace the photo 100MEDIA/DJI_0001.JPG of "), std::string::npos)
        << over.err;
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(read_bytes((photos / name).string()), bytes) << name;
}
