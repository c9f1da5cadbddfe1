// Geotagged copies of photos, checked with exiftool, an independent reader: the position reads
// back from Exif GPS (and from XMP where the photo keeps one there) to 1e-9 degrees and 1 mm,
// every other tag reads as before, and the image data is the same byte for byte; on photos made
// byte by byte, the project's example flight and the shared real camera and drone photos.

#include "byte_source.hpp"
#include "exif_reader.hpp"
#include "geotagged_copy.hpp"
#include "geotagged_jpeg.hpp"
#include "jpeg_segments.hpp"
#include "photo_bytes.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

using namespace tessivane;
using namespace tessivane::metadata;
using namespace tessivane::testing;

namespace {

namespace fs = std::filesystem;

bool has_exiftool() {
#ifdef _WIN32
    return false;
#else
    return fs::exists("/usr/bin/exiftool");
#endif
}

// What exiftool reads of a file: "[Group] Tag" to value, every tag of every group (-a -G1 -n).
using exif_tags = std::multimap<std::string, std::string>;

// exiftool's reading of files, by file name.
std::map<std::string, exif_tags> exiftool_reads(const std::vector<fs::path>& files) {
    std::vector<std::string> command = {"/usr/bin/exiftool", "-a", "-G1", "-s", "-n"};
    for (const fs::path& file : files)
        command.push_back(file.string());
    const auto [status, output] = run_program(command);
    EXPECT_EQ(status, 0) << output.substr(0, 2000);
    std::map<std::string, exif_tags> reads;
    std::string current = files.size() == 1 ? files[0].filename().string() : "";
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("======== ")) {
            current = fs::path(line.substr(9)).filename().string();
            continue;
        }
        const std::size_t close = line.find(']');
        const std::size_t colon = line.find(" : ");
        if (close == std::string::npos || colon == std::string::npos) continue;
        std::string group = line.substr(0, close + 1);
        std::string tag = line.substr(close + 1, colon - close - 1);
        tag.erase(0, tag.find_first_not_of(' '));
        tag.erase(tag.find_last_not_of(' ') + 1);
        reads[current].emplace(group + " " + tag, line.substr(colon + 3));
    }
    return reads;
}

// The tags a copy changes on purpose, and those of the file itself.
const std::set<std::string>& changed_tags() {
    static const std::set<std::string> tags = {
        "[GPS] GPSVersionID", "[GPS] GPSLatitudeRef", "[GPS] GPSLatitude", "[GPS] GPSLongitudeRef",
        "[GPS] GPSLongitude", "[GPS] GPSAltitudeRef", "[GPS] GPSAltitude", "[GPS] GPSMapDatum",
        "[GPS] GPSHPositioningError", "[GPS] GPSTimeStamp", "[GPS] GPSDateStamp",
        "[GPS] GPSSatellites", "[GPS] GPSStatus", "[GPS] GPSMeasureMode", "[GPS] GPSDOP",
        "[GPS] GPSDifferential", "[GPS] GPSProcessingMethod", "[XMP-drone-dji] GPSLatitude",
        "[XMP-drone-dji] GPSLongitude", "[XMP-drone-dji] GpsLongtitude",
        "[XMP-drone-dji] AbsoluteAltitude", "[XMP-drone-dji] RtkStdLat",
        "[XMP-drone-dji] RtkStdLon", "[XMP-drone-dji] RtkStdHgt", "[XMP-drone-skydio] Latitude",
        "[XMP-drone-skydio] Longitude", "[XMP-drone-skydio] AbsoluteAltitude",
        "[XMP-exif] GPSLatitude", "[XMP-exif] GPSLongitude", "[XMP-exif] GPSAltitude",
        "[XMP-exif] GPSAltitudeRef", "[XMP-exifEX] GPSHPositioningError",
        "[XMP-Camera] GPSXYAccuracy", "[XMP-Camera] GPSZAccuracy", "[XMP-drone-dji] RtkFlag",
        "[XMP-drone-dji] GpsStatus", "[XMP-drone-dji] AltitudeType", "[System] FileName",
        "[System] Directory", "[System] FileSize", "[System] FileModifyDate",
        "[System] FileAccessDate", "[System] FileInodeChangeDate", "[System] FilePermissions",
        // The file's layout: where the Exif block's parts and the preview lie in the file.
        "[ExifTool] ExifToolVersion"};
    return tags;
}

bool is_changed_on_purpose(const std::string& key) {
    // Composite tags are made of others (GPSPosition of the GPS tags).
    return key.starts_with("[Composite]") || changed_tags().contains(key);
}

std::string value_of(const exif_tags& tags, const std::string& key) {
    const auto found = tags.find(key);
    return found == tags.end() ? "" : found->second;
}

double number_of(const exif_tags& tags, const std::string& key) {
    const std::string text = value_of(tags, key);
    EXPECT_NE(text, "") << key;
    return text.empty() ? NAN : std::stod(text);
}

// The bytes from the start of scan on.
std::string image_data_of(const std::string& jpeg) {
    metadata::span_source source(as_bytes(jpeg));
    std::uint64_t start = jpeg.size();
    const auto end = metadata::walk_jpeg_segments(source, [&](const metadata::jpeg_segment& s) {
        start = s.start;
        return true;
    });
    EXPECT_EQ(end.what, metadata::jpeg_walk_end::kind::image_data);
    return jpeg.substr(static_cast<std::size_t>(start));
}

// A position for the n-th photo: all four hemispheres, heights below and above the ellipsoid,
// numbers that need every decimal.
geotag_position position_for(std::size_t n) {
    geotag_position p;
    p.latitude = (n % 2 ? -1 : 1) * (47.123456789 + double(n) * 1.1e-6);
    p.longitude = (n % 4 < 2 ? 1 : -1) * (8.987654321 + double(n) * 0.0123457);
    p.height = n % 5 == 3 ? -12.3456 : 512.3456 + double(n) * 0.0017;
    if (n % 3 != 2) {
        p.sdn = 0.0123;
        p.sde = 0.0145;
        p.sdu = 0.0321;
    }
    // Fix, float, single and unknown; a time on the second or the half second, or none.
    p.quality = std::array{1, 2, 5, 0}[n % 4];
    p.satellites = int(n % 3) * 9;
    if (n % 5 != 4)
        p.gps_time =
            make_date_time(2024, 5, 7, 9, 5, 3, n % 2 ? 500000 : 0) + std::chrono::seconds(n);
    return p;
}

// The exposure's UTC date and time as exiftool gives GPSDateStamp and GPSTimeStamp, for the
// times of position_for: 18 leap seconds in 2024, on the second or the half second.
std::string utc_stamp_text(date_time gps) {
    const std::string text = iso_time_text(gps - std::chrono::seconds(18));
    std::string stamp = text.substr(0, 4) + ":" + text.substr(5, 2) + ":" + text.substr(8, 2) +
                        " " + text.substr(11, 8);
    return text.substr(20) == "500000" ? stamp + ".5" : stamp;
}

// Checks one copy against its photo as exiftool reads both.
void check_copy(const std::string& name, const exif_tags& before, const exif_tags& after,
                const geotag_position& p, long long growth) {
    SCOPED_TRACE(name);
    const double lat_sign = value_of(after, "[GPS] GPSLatitudeRef") == "S" ? -1 : 1;
    const double lon_sign = value_of(after, "[GPS] GPSLongitudeRef") == "W" ? -1 : 1;
    const double height_sign = value_of(after, "[GPS] GPSAltitudeRef") == "1" ? -1 : 1;
    EXPECT_NEAR(lat_sign * number_of(after, "[GPS] GPSLatitude"), p.latitude, 1e-9);
    EXPECT_NEAR(lon_sign * number_of(after, "[GPS] GPSLongitude"), p.longitude, 1e-9);
    EXPECT_NEAR(height_sign * number_of(after, "[GPS] GPSAltitude"), p.height, 0.001);
    EXPECT_EQ(value_of(after, "[GPS] GPSVersionID"), "2 3 0 0");
    EXPECT_EQ(value_of(after, "[GPS] GPSMapDatum"), "WGS-84");
    if (p.sdn)
        EXPECT_NEAR(number_of(after, "[GPS] GPSHPositioningError"), std::hypot(*p.sdn, *p.sde),
                    0.001);
    else
        EXPECT_EQ(value_of(after, "[GPS] GPSHPositioningError"), "");
    // The fix's own tags from the position, or left out; the camera's go.
    EXPECT_EQ(value_of(after, "[GPS] GPSStatus"), "A");
    EXPECT_EQ(value_of(after, "[GPS] GPSMeasureMode"), p.quality > 0 ? "3" : "");
    EXPECT_EQ(value_of(after, "[GPS] GPSDifferential"),
              p.quality >= 1 && p.quality <= 4 ? "1" : "");
    EXPECT_EQ(value_of(after, "[GPS] GPSSatellites"),
              p.satellites > 0 ? std::to_string(p.satellites) : "");
    EXPECT_EQ(value_of(after, "[GPS] GPSDOP"), "");
    EXPECT_EQ(value_of(after, "[GPS] GPSProcessingMethod"), "");
    EXPECT_EQ(value_of(after, "[GPS] GPSDateStamp") + " " + value_of(after, "[GPS] GPSTimeStamp"),
              p.gps_time ? utc_stamp_text(*p.gps_time) : " ");

    // The XMP position fields the photo had hold the same position; one without any gets the
    // accuracies where there are some.
    const std::vector<std::pair<std::string, double>> xmp_fields = {
        {"[XMP-drone-dji] GPSLatitude", p.latitude},
        {"[XMP-drone-dji] GPSLongitude", p.longitude},
        {"[XMP-drone-dji] AbsoluteAltitude", p.height},
        {"[XMP-drone-skydio] Latitude", p.latitude},
        {"[XMP-drone-skydio] Longitude", p.longitude},
        {"[XMP-drone-skydio] AbsoluteAltitude", p.height},
        {"[XMP-exif] GPSLatitude", p.latitude},
        {"[XMP-exif] GPSLongitude", p.longitude},
        {"[XMP-exif] GPSAltitude", std::fabs(p.height)},
    };
    bool had_position = false;
    for (const auto& [key, expected] : xmp_fields) {
        if (!before.contains(key)) {
            EXPECT_FALSE(after.contains(key)) << key;
            continue;
        }
        had_position = true;
        EXPECT_NEAR(number_of(after, key), expected,
                    key.find("Alt") != std::string::npos ? 0.001 : 1e-9)
            << key;
    }
    // Beside the height's size its Ref; the old position's fix quality is not left beside the
    // new one: the RTK deviations are the new ones or none.
    if (after.contains("[XMP-exif] GPSAltitude")) {
        EXPECT_EQ(value_of(after, "[XMP-exif] GPSAltitudeRef"), p.height < 0 ? "1" : "0");
    }
    const std::string flag = p.quality == 1   ? "50"
                             : p.quality == 2 ? "34"
                             : p.quality == 5 ? "16"
                                              : "";
    if (before.contains("[XMP-drone-dji] RtkFlag") && !flag.empty())
        EXPECT_EQ(value_of(after, "[XMP-drone-dji] RtkFlag"), flag);
    else
        EXPECT_FALSE(after.contains("[XMP-drone-dji] RtkFlag"));
    EXPECT_FALSE(after.contains("[XMP-drone-dji] GpsStatus"));
    EXPECT_FALSE(after.contains("[XMP-drone-dji] AltitudeType"));
    const std::vector<std::pair<std::string, std::optional<double>>> deviations = {
        {"[XMP-drone-dji] RtkStdLat", p.sdn},
        {"[XMP-drone-dji] RtkStdLon", p.sde},
        {"[XMP-drone-dji] RtkStdHgt", p.sdu}};
    for (const auto& [key, expected] : deviations) {
        if (before.contains(key) && expected)
            EXPECT_NEAR(number_of(after, key), *expected, 1e-5) << key;
        else
            EXPECT_FALSE(after.contains(key)) << key;
    }
    if (!had_position && p.sdn) {
        EXPECT_NEAR(number_of(after, "[XMP-Camera] GPSXYAccuracy"), std::hypot(*p.sdn, *p.sde),
                    0.0001);
        EXPECT_NEAR(number_of(after, "[XMP-Camera] GPSZAccuracy"), *p.sdu, 0.0001);
    }

    // Every other tag as it was, warnings too.
    std::multiset<std::string> kept_before, kept_after;
    for (const auto& [key, value] : before)
        if (!is_changed_on_purpose(key)) kept_before.insert(key + " : " + value);
    for (const auto& [key, value] : after)
        if (!is_changed_on_purpose(key)) kept_after.insert(key + " : " + value);
    std::vector<std::string> lost, gained;
    std::set_difference(kept_before.begin(), kept_before.end(), kept_after.begin(),
                        kept_after.end(), std::back_inserter(lost));
    std::set_difference(kept_after.begin(), kept_after.end(), kept_before.begin(),
                        kept_before.end(), std::back_inserter(gained));
    // Where the photo had no Exif block, the copy has one; the other images of a multi-picture
    // file, which exiftool shows from the file's start, moved by as much as the segments before
    // grew, and so did the first image's size.
    const bool had_exif = before.contains("[File] ExifByteOrder");
    std::erase_if(gained, [&](const std::string& line) {
        return !had_exif && line.starts_with("[File] ExifByteOrder : ");
    });
    // An empty GPS pointer is one the copy fills.
    std::erase(lost, "[ExifTool] Warning : [minor] Empty GPSInfo data");
    const auto is_mp_start = [](const std::string& line) {
        return (line.starts_with("[MPImage") &&
                line.find("] MPImageStart : ") != std::string::npos) ||
               line.starts_with("[MPImage1] MPImageLength : ");
    };
    std::vector<std::string> moved_lost, moved_gained;
    std::copy_if(lost.begin(), lost.end(), std::back_inserter(moved_lost), is_mp_start);
    std::copy_if(gained.begin(), gained.end(), std::back_inserter(moved_gained), is_mp_start);
    std::erase_if(lost, is_mp_start);
    std::erase_if(gained, is_mp_start);
    ASSERT_EQ(moved_lost.size(), moved_gained.size());
    for (std::size_t i = 0; i < moved_lost.size(); ++i) {
        const auto start = [](const std::string& line) {
            return std::stoll(line.substr(line.rfind(' ') + 1));
        };
        EXPECT_EQ(start(moved_gained[i]) - start(moved_lost[i]), growth) << moved_lost[i];
    }
    EXPECT_EQ(lost, std::vector<std::string>{});
    EXPECT_EQ(gained, std::vector<std::string>{});
}

// Writes a geotagged copy of every JPEG of a folder and checks each against its photo; returns
// the names of the photos refused, each with its reason.
std::vector<std::string> check_folder(const fs::path& folder, std::size_t least_written) {
    temp_folder copies;
    std::vector<fs::path> originals, written;
    std::map<std::string, geotag_position> positions;
    std::map<std::string, long long> growth;
    std::vector<std::string> refused;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string ending = file.extension().string();
        if (ending != ".jpg" && ending != ".JPG" && ending != ".jpeg") continue;
        const std::string bytes = read_bytes(file.string());
        const geotag_position p = position_for(originals.size() + refused.size());
        const geotagged_photo copy = geotagged_jpeg(as_bytes(bytes), p);
        if (!copy.problem.empty()) {
            EXPECT_EQ(copy.bytes, "");
            EXPECT_EQ(copy.problem.find('\n'), std::string::npos);
            refused.push_back(file.filename().string() + ": " + copy.problem);
            continue;
        }
        EXPECT_EQ(image_data_of(copy.bytes), image_data_of(bytes)) << file;
        write_bytes(copies / file.filename().string(), copy.bytes);
        // The copy keeps the photo's time and camera as this reader reads them, on every system.
        const photo_time own = read_photo_time(file),
                         copied = read_photo_time(copies.path() / file.filename());
        EXPECT_EQ(copied.time, own.time) << file;
        EXPECT_EQ(copied.has_subseconds, own.has_subseconds) << file;
        // A photo without an Exif block gains one that holds the position alone.
        if (own.problem != "no Exif block") {
            EXPECT_EQ(copied.problem, own.problem) << file;
        }
        EXPECT_EQ(std::tie(copied.camera_make, copied.camera_model, copied.camera_serial),
                  std::tie(own.camera_make, own.camera_model, own.camera_serial))
            << file;
        originals.push_back(file);
        written.push_back(copies.path() / file.filename());
        positions[file.filename().string()] = p;
        growth[file.filename().string()] =
            static_cast<long long>(copy.bytes.size()) - static_cast<long long>(bytes.size());
    }
    EXPECT_GE(originals.size(), least_written);
    // What exiftool reads of each copy, where it is installed.
    if (originals.empty() || !has_exiftool()) return refused;
    const auto before = exiftool_reads(originals);
    const auto after = exiftool_reads(written);
    for (const auto& [name, p] : positions) {
        if (!before.contains(name) || !after.contains(name)) {
            ADD_FAILURE() << "exiftool did not read " << name;
            continue;
        }
        check_copy(name, before.at(name), after.at(name), p, growth[name]);
    }
    return refused;
}

fs::path shared_folder(const char* name) {
    const fs::path real = real_data_folder();
    return real.empty() ? fs::path() : real / name;
}

} // namespace

// The photo folders: copies written everywhere, compared with exiftool's reading where it is
// installed.
TEST(GeotagWriter, ExampleFlightPhotos) {
    const auto refused =
        check_folder(fs::path(TESSIVANE_SOURCE_DIR) / "examples" / "photo_flight_photos", 99);
    EXPECT_EQ(refused, std::vector<std::string>{});
}

TEST(GeotagWriter, RealDronePhotosWithTheirXmpPositions) {
    const fs::path folder = shared_folder("drone-photos");
    if (folder.empty() || !fs::exists(folder)) GTEST_SKIP() << "no shared drone photos";
    const auto refused = check_folder(folder, 7);
    EXPECT_EQ(refused, std::vector<std::string>{});
}

TEST(GeotagWriter, RealCameraPhotos) {
    const fs::path folder = shared_folder("photos");
    if (folder.empty() || !fs::exists(folder)) GTEST_SKIP() << "no shared photos";
    const auto refused = check_folder(folder, 80);
    for (const std::string& reason : refused)
        std::cout << "refused: " << reason << "\n";
}

namespace {

// A photo whose Exif block holds the time and whose IFD0 has no GPS pointer.
std::string photo_with_time(std::size_t filler = 0) {
    return jpeg_with_exif(
        make_tiff({text_tag(0x010f, "Maker"), text_tag(0x0132, "2024:05:07 12:00:00")},
                  {text_tag(0x9003, "2024:05:07 09:05:03")}, {false, filler})
            .bytes);
}

} // namespace

TEST(GeotagWriter, PhotosWithoutExifOrGpsPointerGetThem) {
    if (!has_exiftool()) GTEST_SKIP() << "exiftool is not installed";
    temp_folder folder;
    const std::vector<std::pair<std::string, std::string>> photos = {
        {"no_exif.jpg", minimal_jpeg()},
        // JFIF first: the Exif segment goes after it.
        {"jfif.jpg",
         "\xff\xd8" +
             std::string("\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18) +
             minimal_jpeg().substr(2)},
        {"time_only.jpg", photo_with_time()},
        {"big_endian.jpg",
         jpeg_with_exif(make_tiff({text_tag(0x010f, "Maker")},
                                  {text_tag(0x9003, "2024:05:07 09:05:03")}, {true})
                            .bytes)},
        // A GPS pointer without a value (LONG, count 0): replaced as a pointer to nothing.
        {"empty_gps_pointer.jpg",
         jpeg_with_exif(make_tiff({text_tag(0x010f, "Maker"), {0x8825, 4, 0, ""}},
                                  {text_tag(0x9003, "2024:05:07 09:05:03")})
                            .bytes)},
    };
    std::vector<fs::path> originals, copies;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const auto& [name, bytes] = photos[i];
        write_bytes(folder / name, bytes);
        const geotagged_photo copy = geotagged_jpeg(as_bytes(bytes), position_for(i));
        ASSERT_EQ(copy.problem, "") << name;
        EXPECT_EQ(image_data_of(copy.bytes), image_data_of(bytes)) << name;
        fs::create_directories(folder.path() / "copies");
        write_bytes(folder / ("copies/" + name), copy.bytes);
        originals.push_back(folder.path() / name);
        copies.push_back(folder.path() / "copies" / name);
    }
    // The JFIF segment stays first, the Exif segment right after it.
    const std::string jfif_copy = read_bytes(folder / "copies/jfif.jpg");
    EXPECT_EQ(jfif_copy.substr(0, 20), photos[1].second.substr(0, 20));
    EXPECT_EQ(jfif_copy.substr(20, 2), "\xff\xe1");
    const auto before = exiftool_reads(originals);
    const auto after = exiftool_reads(copies);
    for (std::size_t i = 0; i < photos.size(); ++i)
        check_copy(photos[i].first, before.at(photos[i].first), after.at(photos[i].first),
                   position_for(i), 0);
}

namespace {

// An XMP packet around an rdf:Description, its lines ending as given, with padding lines of
// blanks before its end.
std::string xmp_packet(const std::string& description, const std::string& line_end = "\n",
                       std::size_t padding_lines = 20) {
    std::string packet = "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>" +
                         line_end + "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">" + line_end +
                         " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
                         line_end + description + line_end + " </rdf:RDF>" + line_end +
                         "</x:xmpmeta>" + line_end;
    for (std::size_t i = 0; i < padding_lines; ++i)
        packet += std::string(99, ' ') + line_end;
    return packet + "<?xpacket end=\"w\"?>";
}

// An APP1 segment of the given name and body.
std::string app1(const std::string& name, const std::string& body) {
    const std::size_t length = 2 + name.size() + body.size();
    std::string segment = "\xff\xe1";
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xff);
    return segment + name + body;
}

const std::string xmp_name("http://ns.adobe.com/xap/1.0/\0", 29);

// The photo with its time, and after its Exif segment an XMP segment with the packet and any
// further segments.
std::string photo_with_xmp(const std::string& packet, const std::string& more_segments = "") {
    std::string jpeg = photo_with_time();
    const std::size_t exif_end =
        4 + (static_cast<unsigned char>(jpeg[4]) << 8 | static_cast<unsigned char>(jpeg[5]));
    return jpeg.insert(exif_end, app1(xmp_name, packet) + more_segments);
}

// The XMP packet of a JPEG: the body of its first XMP segment after the name.
std::string xmp_of(const std::string& jpeg) {
    metadata::span_source source(as_bytes(jpeg));
    std::string packet;
    metadata::walk_jpeg_segments(source, [&](const metadata::jpeg_segment& s) {
        const std::string body = jpeg.substr(s.start + 4, s.size - 4);
        if (packet.empty() && s.marker == 0xe1 && body.starts_with(xmp_name))
            packet = body.substr(xmp_name.size());
        return true;
    });
    return packet;
}

} // namespace

// Photos whose XMP holds the position where readers find it by namespace: DJI's namespace under
// another prefix, elements with attributes, the standard exif:GPS fields without the height's
// Ref, and a mention of a field inside another value; exiftool reads the new position from each
// and every other tag as before.
TEST(GeotagWriter, XmpPositionsAsExiftoolReadsThem) {
    if (!has_exiftool()) GTEST_SKIP() << "exiftool is not installed";
    const std::string dji = "xmlns:dji=\"http://www.dji.com/drone-dji/1.0/\"";
    struct photo {
        std::string name, bytes;
        geotag_position position;
    };
    const std::vector<photo> photos = {
        {"dji_prefix.jpg",
         photo_with_xmp(xmp_packet(
             "  <rdf:Description rdf:about=\"\" " + dji +
             "\n   dji:GpsStatus=\"RTK\"\n   dji:AltitudeType=\"RtkAlt\"\n   dji:RtkFlag=\"50\"\n"
             "   dji:GpsLatitude=\"+40.5637811\"\n   dji:GpsLongitude=\"-79.7649628\"\n"
             "   dji:AbsoluteAltitude=\"+221.404\"\n   dji:RelativeAltitude=\"+16.508\"\n"
             "   dji:RtkStdLon=\"1.37450\"\n   dji:RtkStdLat=\"1.56316\"\n"
             "   dji:RtkStdHgt=\"2.96527\"/>")),
         position_for(3)},
        {"dji_without_deviations.jpg",
         photo_with_xmp(xmp_packet(
             "  <rdf:Description rdf:about=\"\" " + dji +
             " dji:GpsLatitude=\"+40.5637811\" dji:GpsLongitude=\"-79.7649628\" "
             "dji:AbsoluteAltitude=\"+221.404\" dji:RtkFlag=\"50\" dji:RtkStdLon=\"1.37450\" "
             "dji:RtkStdLat=\"1.56316\" dji:RtkStdHgt=\"2.96527\"/>")),
         position_for(2)},
        {"elements_with_datatype.jpg",
         photo_with_xmp(xmp_packet(
             "  <rdf:Description rdf:about=\"\" " + dji +
             ">\n   <dji:GpsLatitude rdf:datatype=\"http://www.w3.org/2001/XMLSchema#double\">"
             "+40.5637811</dji:GpsLatitude>\n   <dji:GpsLongitude "
             "rdf:datatype=\"http://www.w3.org/2001/XMLSchema#double\">-79.7649628"
             "</dji:GpsLongitude>\n   <dji:AbsoluteAltitude>+221.404</dji:AbsoluteAltitude>\n"
             "   <dji:GpsStatus>Normal</dji:GpsStatus>\n  </rdf:Description>")),
         position_for(1)},
        {"exif_altitude_without_ref.jpg",
         photo_with_xmp(xmp_packet(
             "  <rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
             "exif:GPSLatitude=\"40,42.620100000000036N\" "
             "exif:GPSLongitude=\"111,53.660399999999981W\" "
             "exif:GPSAltitude=\"330113739/250000\"/>")),
         position_for(3)},
        {"crlf_padding.jpg",
         photo_with_xmp(xmp_packet("  <rdf:Description rdf:about=\"\" " + dji +
                                       " dji:GpsLatitude=\"+40.5637811\" "
                                       "dji:GpsLongitude=\"-79.7649628\" dji:RtkFlag=\"16\"/>",
                                   "\r\n", 3)),
         position_for(4)},
        {"mention_in_a_value.jpg",
         photo_with_xmp(xmp_packet(
             "  <rdf:Description rdf:about=\"\" " + dji +
             " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dji:GpsLatitude=\"+40.5637811\">\n"
             "   <dc:format>drone-dji:GpsLatitude=\"+51.3661299\" and "
             "dji:AbsoluteAltitude=\"1\"</dc:format>\n  </rdf:Description>")),
         position_for(0)},
    };
    temp_folder folder;
    fs::create_directories(folder.path() / "copies");
    std::vector<fs::path> originals, copies;
    for (const photo& each : photos) {
        const geotagged_photo copy = geotagged_jpeg(as_bytes(each.bytes), each.position);
        ASSERT_EQ(copy.problem, "") << each.name;
        EXPECT_EQ(image_data_of(copy.bytes), image_data_of(each.bytes)) << each.name;
        write_bytes(folder / each.name, each.bytes);
        write_bytes(folder / ("copies/" + each.name), copy.bytes);
        originals.push_back(folder.path() / each.name);
        copies.push_back(folder.path() / "copies" / each.name);
    }
    const auto before = exiftool_reads(originals);
    const auto after = exiftool_reads(copies);
    for (const photo& each : photos) {
        ASSERT_TRUE(before.contains(each.name) && after.contains(each.name)) << each.name;
        const long long growth = static_cast<long long>(
            read_bytes(folder / ("copies/" + each.name)).size() - each.bytes.size());
        check_copy(each.name, before.at(each.name), after.at(each.name), each.position, growth);
    }
}

// A packet too full for the optional accuracy fields: the photo is copied without them.
TEST(GeotagWriter, AnXmpPacketWithoutRoomForTheAccuraciesIsCopiedWithoutThem) {
    const std::string description_start =
        "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "dc:format=\"";
    const std::string description_end = "\"/>";
    const std::size_t room = 65533 - xmp_name.size();
    const std::size_t bare = xmp_packet(description_start + description_end, "\n", 0).size();
    const std::string packet = xmp_packet(
        description_start + std::string(room - bare - 10, 'x') + description_end, "\n", 0);
    const std::string photo = photo_with_xmp(packet);
    const geotagged_photo copy = geotagged_jpeg(as_bytes(photo), position_for(0));
    ASSERT_EQ(copy.problem, "");
    EXPECT_EQ(copy.note, "its XMP has no room for Pix4D's Camera:GPSXYAccuracy and "
                         "Camera:GPSZAccuracy: copied without them");
    EXPECT_EQ(xmp_of(copy.bytes), packet);
    EXPECT_EQ(image_data_of(copy.bytes), image_data_of(photo));
}

namespace {

const std::string guid = "0123456789ABCDEF0123456789ABCDEF";

// An XMP packet that goes on in Extended XMP of that GUID.
std::string packet_with_extension() {
    return xmp_packet("  <rdf:Description rdf:about=\"\" "
                      "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" xmpNote:HasExtendedXMP=\"" +
                      guid + "\"/>");
}

// An Extended XMP segment that holds the whole extension, around a description.
std::string extension_segment(const std::string& description) {
    const std::string whole = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
                              description + "</rdf:RDF></x:xmpmeta>";
    std::string body = guid;
    for (const std::size_t value : {whole.size(), std::size_t{0}})
        for (int shift = 24; shift >= 0; shift -= 8)
            body += static_cast<char>((value >> shift) & 0xff);
    return app1(std::string("http://ns.adobe.com/xmp/extension/\0", 35), body + whole);
}

} // namespace

// A position in Extended XMP, which exiftool reads as the photo's, cannot be rewritten in place:
// the photo is refused. An extension without a position stays as it is, and the packet, which
// holds no position, takes the accuracies.
TEST(GeotagWriter, APositionInExtendedXmpIsRefused) {
    const std::string with_position =
        photo_with_xmp(packet_with_extension(),
                       extension_segment("<rdf:Description rdf:about=\"\" "
                                         "xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\" "
                                         "drone-dji:GpsLatitude=\"+40.5637811\" "
                                         "drone-dji:GpsLongitude=\"-79.7649628\"/>"));
    const geotagged_photo refused = geotagged_jpeg(as_bytes(with_position), position_for(0));
    EXPECT_EQ(refused.bytes, "");
    EXPECT_EQ(refused.problem, "its Extended XMP holds drone-dji:GpsLatitude, which cannot be "
                               "rewritten in place");
    const std::string without_position = photo_with_xmp(
        packet_with_extension(),
        extension_segment(
            "<rdf:Description rdf:about=\"\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"image/jpeg\"/>"));
    const geotagged_photo copy = geotagged_jpeg(as_bytes(without_position), position_for(0));
    ASSERT_EQ(copy.problem, "");

    if (!has_exiftool()) GTEST_SKIP() << "exiftool is not installed";
    temp_folder folder;
    fs::create_directories(folder.path() / "copies");
    write_bytes(folder / "with_position.jpg", with_position);
    write_bytes(folder / "without_position.jpg", without_position);
    write_bytes(folder / "copies/without_position.jpg", copy.bytes);
    const auto before = exiftool_reads(
        {folder.path() / "with_position.jpg", folder.path() / "without_position.jpg"});
    EXPECT_EQ(value_of(before.at("with_position.jpg"), "[XMP-drone-dji] GPSLatitude"),
              "+40.5637811");
    EXPECT_EQ(value_of(before.at("without_position.jpg"), "[XMP-dc] Format"), "image/jpeg");
    const auto after = exiftool_reads({folder.path() / "copies/without_position.jpg"});
    check_copy("without_position.jpg", before.at("without_position.jpg"),
               after.at("without_position.jpg"), position_for(0),
               static_cast<long long>(copy.bytes.size() - without_position.size()));
}

TEST(GeotagWriter, RefusesWhatItCannotWriteSafely) {
    const geotag_position good = position_for(0);
    geotag_position north_of_the_pole = good;
    north_of_the_pole.latitude = 90.5;
    geotag_position no_height = good;
    no_height.height = NAN;
    const std::string jpeg = photo_with_time();
    // An MPF block that does not read before an Exif segment that grows: its images would move.
    std::string unread_mpf =
        jpeg_with_second_image(make_tiff({text_tag(0x010f, "Maker")}, {}), true, minimal_jpeg());
    unread_mpf.replace(2 + 4 + 4, 2, "XX");
    struct refusal {
        const char* what;
        std::string bytes;
        geotag_position position;
        std::string reason;
    };
    const std::vector<refusal> cases = {
        {"a TIFF file", make_tiff({}, {}).bytes, good, "not a JPEG file"},
        {"no image data", jpeg.substr(0, jpeg.size() - 30), good,
         "the file ends before its image data"},
        {"Exif segment that the GPS directory would take past 64 KiB", photo_with_time(65200), good,
         "its Exif segment would pass 64 KiB with the GPS directory ("},
        {"a latitude past the pole", jpeg, north_of_the_pole, "the latitude is not a latitude"},
        {"no height", jpeg, no_height, "the height is out of range"},
        {"an Exif block without TIFF header", jpeg_with_exif(std::string("MM\0\x2b", 4)), good,
         "the Exif block is too short for a TIFF header"},
        {"an MPF block without TIFF header before the Exif block", unread_mpf, good,
         "its MPF block has no TIFF header, and its other images would move"},
        {"Extended XMP that is not in the file", photo_with_xmp(packet_with_extension()), good,
         "its XMP goes on in Extended XMP that is not all in the file"},
        {"a position field in a form that is not rewritten",
         photo_with_xmp(xmp_packet("  <rdf:Description rdf:about=\"\" "
                                   "xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\">"
                                   "<drone-dji:GpsLatitude/></rdf:Description>")),
         good, "its XMP field drone-dji:GpsLatitude would not hold the new position"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        const geotagged_photo copy = geotagged_jpeg(as_bytes(c.bytes), c.position);
        EXPECT_EQ(copy.bytes, "");
        EXPECT_EQ(copy.problem.substr(0, c.reason.size()), c.reason) << copy.problem;
    }
    // Every cut of a photo before its image data is refused; a cut inside the image data is
    // copied as it is.
    const std::size_t image_data = jpeg.size() - image_data_of(jpeg).size();
    for (std::size_t size = 0; size < jpeg.size(); ++size) {
        const std::string cut = jpeg.substr(0, size);
        const geotagged_photo copy = geotagged_jpeg(as_bytes(cut), good);
        if (size < image_data + 2) {
            EXPECT_NE(copy.problem, "") << size;
        } else {
            EXPECT_EQ(copy.problem, "") << size;
            EXPECT_TRUE(copy.bytes.ends_with(cut.substr(image_data))) << size;
        }
    }
}

TEST(GeotagWriter, CopiesReplaceOnlyEarlierCopiesOfTheSamePhoto) {
    temp_folder folder;
    fs::create_directory(folder.path() / "photos");
    write_bytes(folder / "photos/a.jpg", photo_with_time());
    write_bytes(folder / "photos/b.jpg", minimal_jpeg());
    const fs::path copies = folder.path() / "copies";
    prepare_copy_folder(copies, folder.path() / "photos");
    ASSERT_TRUE(fs::is_directory(copies));

    write_geotagged_copy(folder.path() / "photos/a.jpg", copies, position_for(0));
    const std::string first = read_bytes((copies / "a.jpg").string());
    EXPECT_EQ(geotagged_jpeg(as_bytes(read_bytes(folder / "photos/a.jpg")), position_for(0)).bytes,
              first);
    // Again with another position: an earlier copy of the same photo is replaced.
    write_geotagged_copy(folder.path() / "photos/a.jpg", copies, position_for(1));
    EXPECT_EQ(read_bytes((copies / "a.jpg").string()),
              geotagged_jpeg(as_bytes(read_bytes(folder / "photos/a.jpg")), position_for(1)).bytes);
    // A file of the user's own by that name is not, nor another photo.
    const auto refusal = [&](const fs::path& photo, const fs::path& into) {
        try {
            write_geotagged_copy(photo, into, position_for(0));
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    write_bytes((copies / "b.jpg").string(), "my own notes");
    EXPECT_EQ(refusal(folder.path() / "photos/b.jpg", copies),
              "b.jpg: " + (copies / "b.jpg").string() +
                  " is there already and is no earlier copy of it");
    EXPECT_EQ(read_bytes((copies / "b.jpg").string()), "my own notes");
    fs::copy_file(folder.path() / "photos/a.jpg", copies / "c.jpg");
    std::string other_image = minimal_jpeg();
    other_image[other_image.size() - 3] ^= 1; // another photo: other image data
    write_bytes(folder / "photos/c.jpg", other_image);
    EXPECT_NE(refusal(folder.path() / "photos/c.jpg", copies), "");
    // Never into the photos folder itself, nor over the photo.
    EXPECT_EQ(refusal(folder.path() / "photos/a.jpg", folder.path() / "photos"),
              "a.jpg: its copy would replace the photo itself");
    EXPECT_EQ(read_bytes(folder / "photos/a.jpg"), photo_with_time());
    try {
        prepare_copy_folder(folder.path() / "photos/.", folder.path() / "photos");
        ADD_FAILURE() << "the photos folder was taken for the copies";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("is the photos folder"), std::string::npos);
    }
    // A photo that cannot be written leaves nothing behind.
    write_bytes(folder / "photos/broken.jpg", "\xff\xd8\xff");
    EXPECT_EQ(refusal(folder.path() / "photos/broken.jpg", copies).substr(0, 12), "broken.jpg: ");
    EXPECT_EQ(files_in(copies), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST(GeotagWriter, IfdZeroMovedForItsGpsPointerKeepsItsThumbnailDirectoryWhole) {
    if (!has_exiftool()) GTEST_SKIP() << "exiftool is not installed";
    // IFD0 without a GPS pointer is copied to the end; exiftool sizes IFD1 by the bytes from
    // IFD0 to the end of the Exif block and warns where IFD1 would not fit in them.
    std::vector<tag_entry> thumbnail;
    for (std::uint16_t tag = 0x0100; tag < 0x0100 + 12; ++tag)
        thumbnail.push_back({tag, 4, 1, std::string(4, '\0')});
    temp_folder folder;
    for (const bool big_endian : {false, true}) {
        SCOPED_TRACE(big_endian ? "MM" : "II");
        const std::string photo = jpeg_with_exif(
            make_tiff({text_tag(0x010f, "Maker")}, {text_tag(0x9003, "2024:05:07 09:05:03")},
                      {big_endian, 0, 42, thumbnail})
                .bytes);
        const geotagged_photo copy = geotagged_jpeg(as_bytes(photo), position_for(0));
        ASSERT_EQ(copy.problem, "");
        for (const auto& [name, bytes] :
             {std::pair{"photo.jpg", photo}, {"copy.jpg", copy.bytes}}) {
            write_bytes(folder / name, bytes);
            const auto [status, printed] =
                run_program({"/usr/bin/exiftool", "-validate", "-warning", "-a", "-s",
                             (folder.path() / name).string()});
            EXPECT_EQ(status, 0) << printed;
            EXPECT_EQ(printed.find("Short directory size"), std::string::npos)
                << name << ": " << printed;
        }
    }
}

TEST(GeotagWriter, TheCamerasOwnFixGoesWithItsPosition) {
    if (!has_exiftool()) GTEST_SKIP() << "exiftool is not installed";
    // A GPS directory with the camera's fix: its time and date, satellites, status void, a 2-D
    // measurement, its DOP, no differential correction, how it was found; and the image direction,
    // which stays.
    const auto rational = [](std::uint32_t top, std::uint32_t bottom) {
        std::string out;
        for (const std::uint32_t v : {top, bottom})
            for (int shift = 0; shift < 32; shift += 8)
                out += static_cast<char>((v >> shift) & 0xff);
        return out;
    };
    const std::vector<tag_entry> camera_fix = {
        {0x0007, 5, 3, rational(1, 1) + rational(2, 1) + rational(3, 1)},
        text_tag(0x0008, "05"),
        text_tag(0x0009, "V"),
        text_tag(0x000a, "2"),
        {0x000b, 5, 1, rational(99, 10)},
        text_tag(0x0010, "T"),
        {0x0011, 5, 1, rational(12750, 100)},
        {0x001b, 7, 18, std::string("ASCII\0\0\0GPS+Vision", 18)},
        text_tag(0x001d, "2020:01:01"),
        {0x001e, 3, 1, std::string("\0\0", 2)},
    };
    // The GPS directory in the place of an Exif IFD, its pointer retagged.
    tiff_block tiff = make_tiff({text_tag(0x010f, "Maker")}, camera_fix);
    tiff.put_u16(tiff_block::entry(tiff.ifd0, 1), 0x8825);
    const std::string photo = jpeg_with_exif(tiff.bytes);

    struct fix_case {
        int quality, satellites;
        std::optional<date_time> gps_time;
        // GPSStatus, GPSMeasureMode, GPSDifferential, GPSSatellites, GPSDateStamp, GPSTimeStamp
        std::array<const char*, 6> tags;
    };
    const std::vector<fix_case> cases = {
        {1,
         17,
         make_date_time(2024, 5, 7, 11, 0, 0, 500000),
         {"A", "3", "1", "17", "2024:05:07", "10:59:42.5"}},
        // 17 leap seconds until the one at the end of 2016.
        {5,
         0,
         make_date_time(2017, 1, 1, 0, 0, 10, 0),
         {"A", "3", "", "", "2016:12:31", "23:59:53"}},
        {4,
         6,
         make_date_time(2016, 6, 1, 12, 0, 0, 250),
         {"A", "3", "1", "6", "2016:06:01", "11:59:43.00025"}},
        {0, 0, std::nullopt, {"A", "", "", "", "", ""}},
    };
    const std::array<const char*, 6> keys = {"[GPS] GPSStatus",       "[GPS] GPSMeasureMode",
                                             "[GPS] GPSDifferential", "[GPS] GPSSatellites",
                                             "[GPS] GPSDateStamp",    "[GPS] GPSTimeStamp"};
    temp_folder folder;
    std::vector<fs::path> copies;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        geotag_position p = position_for(0);
        p.quality = cases[i].quality;
        p.satellites = cases[i].satellites;
        p.gps_time = cases[i].gps_time;
        const geotagged_photo copy = geotagged_jpeg(as_bytes(photo), p);
        ASSERT_EQ(copy.problem, "");
        copies.push_back(folder.path() / ("copy" + std::to_string(i) + ".jpg"));
        write_bytes(copies.back().string(), copy.bytes);
    }
    const auto reads = exiftool_reads(copies);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const exif_tags& after = reads.at(copies[i].filename().string());
        for (std::size_t k = 0; k < keys.size(); ++k)
            EXPECT_EQ(value_of(after, keys[k]), cases[i].tags[k]) << keys[k];
        EXPECT_EQ(value_of(after, "[GPS] GPSDOP"), "");
        EXPECT_EQ(value_of(after, "[GPS] GPSProcessingMethod"), "");
        EXPECT_EQ(value_of(after, "[GPS] GPSImgDirectionRef"), "T");
        EXPECT_EQ(value_of(after, "[GPS] GPSImgDirection"), "127.5");
    }
}

TEST(GeotagWriter, TheOtherImagesOfAMultiPictureFileAreFoundInTheCopy) {
    if (!has_exiftool()) GTEST_SKIP() << "exiftool is not installed";
    // The second image's offset counts from the MPF block: a segment that grows after the block
    // moves the image away from it; one before moves both. The first image's size grows either way.
    std::string preview = minimal_jpeg();
    preview[preview.size() - 3] ^= 1;
    temp_folder folder;
    fs::create_directories(folder.path() / "copies");
    std::vector<fs::path> photos, copies;
    for (const bool mpf_first : {false, true}) {
        for (const bool big_endian : {false, true}) {
            const std::string name = std::string(mpf_first ? "mpf_first" : "exif_first") +
                                     (big_endian ? "_mm.jpg" : "_ii.jpg");
            const tiff_block tiff =
                make_tiff({text_tag(0x010f, "Maker")}, {text_tag(0x9003, "2024:05:07 09:05:03")},
                          {big_endian});
            write_bytes(folder / name, jpeg_with_second_image(tiff, mpf_first, preview));
            photos.push_back(folder.path() / name);
            write_geotagged_copy(photos.back(), folder.path() / "copies", position_for(0));
            copies.push_back(folder.path() / "copies" / name);
        }
    }
    const auto before = exiftool_reads(photos);
    const auto after = exiftool_reads(copies);
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const std::string name = photos[i].filename().string();
        SCOPED_TRACE(name);
        const std::string photo = read_bytes(photos[i].string());
        const std::string copy = read_bytes(copies[i].string());
        for (const auto& [file, tags, bytes] :
             {std::tuple{photos[i], before.at(name), photo}, {copies[i], after.at(name), copy}}) {
            const auto [status, printed] = run_program(
                {"/usr/bin/exiftool", "-q", "-q", "-b", "-PreviewImage", file.string()});
            EXPECT_EQ(status, 0);
            EXPECT_EQ(printed, preview) << file;
            EXPECT_EQ(value_of(tags, "[MPImage1] MPImageLength"),
                      std::to_string(bytes.size() - preview.size()))
                << file;
        }
        check_copy(name, before.at(name), after.at(name), position_for(0),
                   static_cast<long long>(copy.size() - photo.size()));
    }
}
