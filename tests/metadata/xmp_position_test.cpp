// Positions written into XMP packets: each form of position field gets the same position in its
// own number format, the packet keeps its length where its padding allows, and a packet without
// any position field gets the accuracies.

#include "xmp_position.hpp"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::metadata;

namespace {

geotag_position south_west() {
    geotag_position p;
    p.latitude = -20.232796312;
    p.longitude = -43.491376187;
    p.height = 863.58391;
    p.sdn = 0.0123;
    p.sde = 0.0145;
    p.sdu = 0.0321;
    return p;
}

std::string packet(const std::string& description, std::size_t padding) {
    return "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
           description + "\n</rdf:RDF></x:xmpmeta>\n" + std::string(padding, ' ') +
           "<?xpacket end=\"w\"?>";
}

} // namespace

TEST(XmpPosition, EachFormOfPositionFieldGetsThePosition) {
    struct form {
        const char* what;
        std::string before;
        std::string after;
    };
    const std::vector<form> forms = {
        {"DJI attributes, signed, with the RTK deviations and the misspelt longitude",
         "<rdf:Description drone-dji:GpsLatitude=\"+40.5637811\" "
         "drone-dji:GpsLongtitude=\"-79.7649628\" drone-dji:AbsoluteAltitude=\"+221.404\" "
         "drone-dji:RelativeAltitude=\"+16.508\" drone-dji:RtkStdLon=\"1.37450\" "
         "drone-dji:RtkStdLat=\"1.56316\" drone-dji:RtkStdHgt=\"2.96527\"/>",
         "<rdf:Description drone-dji:GpsLatitude=\"-20.2327963120\" "
         "drone-dji:GpsLongtitude=\"-43.4913761870\" drone-dji:AbsoluteAltitude=\"+863.5839\" "
         "drone-dji:RelativeAltitude=\"+16.508\" drone-dji:RtkStdLon=\"0.01450\" "
         "drone-dji:RtkStdLat=\"0.01230\" drone-dji:RtkStdHgt=\"0.03210\"/>"},
        {"DJI altitude alone, unsigned with six decimals",
         "<rdf:Description\n drone-dji:AbsoluteAltitude=\"863.583862\"\n "
         "drone-dji:RelativeAltitude=\"1.500000\"/>",
         "<rdf:Description\n drone-dji:AbsoluteAltitude=\"863.583910\"\n "
         "drone-dji:RelativeAltitude=\"1.500000\"/>"},
        {"Skydio elements",
         "<rdf:Description><drone-skydio:Latitude>29.785934</drone-skydio:Latitude>"
         "<drone-skydio:Longitude>-95.635417</drone-skydio:Longitude>"
         "<drone-skydio:AbsoluteAltitude>46.021913</drone-skydio:AbsoluteAltitude>"
         "</rdf:Description>",
         "<rdf:Description><drone-skydio:Latitude>-20.2327963120</drone-skydio:Latitude>"
         "<drone-skydio:Longitude>-43.4913761870</drone-skydio:Longitude>"
         "<drone-skydio:AbsoluteAltitude>863.583910</drone-skydio:AbsoluteAltitude>"
         "</rdf:Description>"},
        {"the standard exif:GPS fields",
         "<rdf:Description exif:GPSLatitude=\"40,42.620100000000036N\" "
         "exif:GPSLongitude=\"111,53.660399999999981W\" exif:GPSAltitude=\"330113739/250000\" "
         "exif:GPSAltitudeRef=\"0\" exifEX:GPSHPositioningError=\"446/1000\"/>",
         "<rdf:Description exif:GPSLatitude=\"20,13.9677787200S\" "
         "exif:GPSLongitude=\"43,29.4825712200W\" exif:GPSAltitude=\"863584/1000\" "
         "exif:GPSAltitudeRef=\"0\" exifEX:GPSHPositioningError=\"19/1000\"/>"},
        {"no position field: the accuracies, with their namespace",
         "<rdf:Description rdf:about=\"\" drone-dji:RelativeAltitude=\"+16.508\"/>",
         "<rdf:Description xmlns:Camera=\"http://pix4d.com/camera/1.0/\" "
         "Camera:GPSXYAccuracy=\"0.0190\" Camera:GPSZAccuracy=\"0.0321\" rdf:about=\"\" "
         "drone-dji:RelativeAltitude=\"+16.508\"/>"},
        {"accuracies that are there already",
         "<rdf:Description xmlns:Camera=\"http://pix4d.com/camera/1.0/\" "
         "Camera:GPSXYAccuracy=\"5\" Camera:GPSZAccuracy=\"10\"/>",
         "<rdf:Description xmlns:Camera=\"http://pix4d.com/camera/1.0/\" "
         "Camera:GPSXYAccuracy=\"0.0190\" Camera:GPSZAccuracy=\"0.0321\"/>"},
    };
    for (const form& f : forms) {
        SCOPED_TRACE(f.what);
        // With padding the packet keeps its length; without, it grows or shrinks.
        for (const std::size_t padding : {std::size_t{0}, std::size_t{2000}}) {
            const xmp_with_position written =
                write_position_into_xmp(packet(f.before, padding), south_west());
            EXPECT_EQ(written.problem, "");
            const std::size_t grown = f.after.size() - f.before.size();
            const bool grows = f.after.size() > f.before.size();
            const std::string expected =
                padding == 0 && grows ? packet(f.after, 0) : packet(f.after, padding - grown);
            EXPECT_EQ(written.packet, expected);
            if (padding > 0) {
                EXPECT_EQ(written.packet.size(), packet(f.before, padding).size());
            }
        }
    }
}

TEST(XmpPosition, WithoutDeviationsNothingIsAddedAndNoPacketIsNeeded) {
    geotag_position p = south_west();
    p.sdn = p.sde = p.sdu = std::nullopt;
    EXPECT_FALSE(has_accuracy(p));
    const std::string without = packet("<rdf:Description rdf:about=\"\"/>", 10);
    EXPECT_EQ(write_position_into_xmp(without, p).packet, without);
    // The DJI deviations stay as they were when there are none to write.
    const std::string rtk = packet("<rdf:Description drone-dji:RtkStdLat=\"1.56316\"/>", 0);
    EXPECT_EQ(write_position_into_xmp(rtk, p).packet, rtk);
    EXPECT_TRUE(has_accuracy(south_west()));
    EXPECT_NE(xmp_packet_of_accuracy(south_west()).find("Camera:GPSXYAccuracy=\"0.0190\""),
              std::string::npos);
}
