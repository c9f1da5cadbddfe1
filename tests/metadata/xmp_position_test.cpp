// Positions written into XMP packets: each form of position field gets the same position in its
// own number format, the packet keeps its length where its padding allows, and a packet without
// any position field gets the accuracies.

#include "xmp_position.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
    // The DJI deviations of the old position go when there are none to write.
    const std::string rtk = packet("<rdf:Description drone-dji:RtkStdLat=\"1.56316\"/>", 0);
    EXPECT_EQ(write_position_into_xmp(rtk, p).packet,
              packet("<rdf:Description/>", std::string(" drone-dji:RtkStdLat=\"1.56316\"").size()));
    EXPECT_TRUE(has_accuracy(south_west()));
    EXPECT_NE(xmp_packet_of_accuracy(south_west()).find("Camera:GPSXYAccuracy=\"0.0190\""),
              std::string::npos);
}

namespace {

// The packet's text between the first begin and the next end, "" when there is none.
std::string between(const std::string& text, const std::string& begin, const std::string& end) {
    const std::size_t from = text.find(begin);
    if (from == std::string::npos) return "";
    const std::size_t to = text.find(end, from + begin.size());
    return to == std::string::npos ? ""
                                   : text.substr(from + begin.size(), to - from - begin.size());
}

} // namespace

// Readers find a property by its namespace, whatever the prefix, in attribute and element form,
// an element with attributes of its own too; text that only names a property inside a value is
// no property.
TEST(XmpPosition, PropertiesAreFoundByTheirNamespace) {
    const std::string dji_under_another_prefix =
        "<rdf:Description xmlns:dji=\"http://www.dji.com/drone-dji/1.0/\" "
        "dji:GpsLatitude=\"+40.5637811\" dji:GpsLongitude=\"-79.7649628\" "
        "dji:AbsoluteAltitude=\"+221.404\"/>";
    xmp_with_position written =
        write_position_into_xmp(packet(dji_under_another_prefix, 100), south_west());
    EXPECT_EQ(written.problem, "");
    EXPECT_EQ(between(written.packet, "dji:GpsLatitude=\"", "\""), "-20.2327963120");
    EXPECT_EQ(between(written.packet, "dji:GpsLongitude=\"", "\""), "-43.4913761870");
    EXPECT_EQ(between(written.packet, "dji:AbsoluteAltitude=\"", "\""), "+863.5839");

    const std::string element_with_attribute =
        "<rdf:Description xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\">\n"
        "  <drone-dji:GpsLatitude rdf:datatype=\"http://www.w3.org/2001/XMLSchema#double\">"
        "+40.5637811</drone-dji:GpsLatitude>\n"
        "  <drone-dji:GpsLongitude\n   rdf:datatype=\"x\" >-79.7649628</drone-dji:GpsLongitude>\n"
        "</rdf:Description>";
    written = write_position_into_xmp(packet(element_with_attribute, 100), south_west());
    EXPECT_EQ(written.problem, "");
    EXPECT_EQ(between(written.packet, "#double\">", "<"), "-20.2327963120");
    EXPECT_EQ(between(written.packet, "\"x\" >", "<"), "-43.4913761870");

    // A prefix bound to another namespace is not DJI's; a mention inside a value, a comment or
    // a CDATA section is no property.
    const std::string mentions =
        "<rdf:Description xmlns:drone-dji=\"http://example.com/not-dji/\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" drone-dji:GpsLatitude=\"+1.5\" "
        "dc:description=\"was drone-dji:GpsLatitude=&quot;+40.5&quot; then\">"
        "<!-- <drone-dji:GpsLatitude>+40.5</drone-dji:GpsLatitude> -->"
        "<dc:title><![CDATA[ drone-dji:GpsLatitude=\"+40.5\" ]]></dc:title>"
        "<dc:source> drone-dji:GpsLatitude=\"+40.5\" </dc:source>"
        "</rdf:Description>";
    geotag_position without_deviations = south_west();
    without_deviations.sdn = without_deviations.sde = without_deviations.sdu = std::nullopt;
    written = write_position_into_xmp(packet(mentions, 100), without_deviations);
    EXPECT_EQ(written.problem, "");
    EXPECT_EQ(written.packet, packet(mentions, 100));
}

namespace {

const std::string guid = "0123456789ABCDEF0123456789ABCDEF";

// A packet that goes on in Extended XMP of that GUID, with or without a position of its own.
std::string packet_with_extension(const std::string& fields = "") {
    return packet("<rdf:Description xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
                  "xmpNote:HasExtendedXMP=\"" +
                      guid + "\"" + fields + "/>",
                  100);
}

// The body of an Extended XMP segment after its name: the GUID, the extension's length, the
// part's offset, the part.
std::string extension_part(const std::string& whole, std::size_t offset, std::size_t size,
                           const std::string& of = guid) {
    std::string body = of;
    for (const std::size_t value : {whole.size(), offset})
        for (int shift = 24; shift >= 0; shift -= 8)
            body += static_cast<char>((value >> shift) & 0xff);
    return body + whole.substr(offset, size);
}

// An extension, a packet without its xpacket wrapper, around a description.
std::string extension(const std::string& description) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
           description + "</rdf:RDF></x:xmpmeta>";
}

} // namespace

// Extended XMP (the rest of a packet too long for one segment) may hold position fields that
// cannot be rewritten in place: the photo is refused unless the extension is there whole and
// holds none, and accuracies are never added as if the packet had no position.
TEST(XmpPosition, ExtendedXmpIsRefusedUnlessItHoldsNoPosition) {
    const std::string main_packet = packet_with_extension();
    const std::string with_position = extension(
        "<rdf:Description rdf:about=\"\" xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\" "
        "drone-dji:GpsLatitude=\"+40.5637811\"/>");
    const std::string without_position =
        extension("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                  "<dc:format>" +
                  std::string(3000, 'x') + "</dc:format></rdf:Description>");
    const auto write = [&](const std::vector<std::string>& parts,
                           const std::string& main = packet_with_extension()) {
        const std::vector<std::string_view> views(parts.begin(), parts.end());
        return write_position_into_xmp(main, south_west(), std::string::npos, views);
    };
    struct refusal {
        const char* what;
        std::vector<std::string> parts;
        std::string reason;
    };
    const std::string not_all = "its XMP goes on in Extended XMP that is not all in the file";
    const std::vector<refusal> refusals = {
        {"no extension", {}, not_all},
        {"an extension of another GUID",
         {extension_part(without_position, 0, 5000, std::string(32, 'F'))},
         not_all},
        {"a part missing", {extension_part(without_position, 1000, 5000)}, not_all},
        {"a part short", {extension_part(without_position, 0, 1000)}, not_all},
        {"a position in the extension",
         {extension_part(with_position, 0, 5000)},
         "its Extended XMP holds drone-dji:GpsLatitude, which cannot be rewritten in place"},
        {"an extension that is no XML",
         {extension_part("<x:xmpmeta><rdf:RDF>", 0, 100)},
         "its Extended XMP does not read as XML"},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        const xmp_with_position written = write(r.parts);
        EXPECT_EQ(written.packet, "");
        EXPECT_TRUE(written.problem.starts_with(r.reason)) << written.problem;
    }
    // The whole extension, in parts in any order, without a position: the packet takes the
    // position, or where it has none the accuracies.
    const std::vector<std::string> parts = {extension_part(without_position, 2000, 5000),
                                            extension_part(without_position, 0, 2000)};
    xmp_with_position written = write(parts);
    EXPECT_EQ(written.problem, "");
    EXPECT_NE(written.packet.find("Camera:GPSXYAccuracy=\"0.0190\""), std::string::npos);
    written = write(parts, packet_with_extension(" drone-dji:GpsLatitude=\"+40.5637811\""));
    EXPECT_EQ(written.problem, "");
    EXPECT_NE(written.packet.find("drone-dji:GpsLatitude=\"-20.2327963120\""), std::string::npos);
    EXPECT_EQ(written.packet.find("Camera:"), std::string::npos);
}

// A position field in a form the writer does not rewrite (a structure, an empty element) is
// named, and the packet refused; so is a packet that does not read as XML.
TEST(XmpPosition, WhatCannotBeRewrittenIsNamed) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<rdf:Description><exif:GPSAltitude rdf:parseType=\"Resource\"><rdf:value>5/1"
         "</rdf:value></exif:GPSAltitude><exif:GPSAltitudeRef>0</exif:GPSAltitudeRef>"
         "</rdf:Description>",
         "its XMP field exif:GPSAltitude would not hold the new position"},
        {"<rdf:Description><drone-skydio:Latitude/></rdf:Description>",
         "its XMP field drone-skydio:Latitude would not hold the new position"},
        {"<rdf:Description><drone-dji:GpsLatitude>+1.5</drone-dji:GpsLongitude></rdf:Description>",
         "its XMP does not read as XML: an end tag out of order at byte "},
        {"<rdf:Description drone-dji:GpsLatitude=\"+1.5/>", "its XMP does not read as XML: "},
        {"<!DOCTYPE x [<!ENTITY a \"b\">]><rdf:Description/>",
         "its XMP does not read as XML: a document type or other declaration at byte "},
    };
    for (const auto& [description, reason] : cases) {
        SCOPED_TRACE(description);
        const xmp_with_position written =
            write_position_into_xmp(packet(description, 100), south_west());
        EXPECT_EQ(written.packet, "");
        EXPECT_TRUE(written.problem.starts_with(reason)) << written.problem;
    }
}

// DJI's RtkFlag tells the new position's solution: 50 fixed, 34 float, 16 single; for the other
// qualities, or none, it goes.
TEST(XmpPosition, RtkFlagFromTheQuality) {
    const std::string before = "<rdf:Description drone-dji:GpsLatitude=\"+40.5637811\" "
                               "drone-dji:RtkFlag=\"50\"/>";
    // Quality 0: none known.
    const std::vector<std::pair<int, std::string>> flags = {
        {1, "50"}, {2, "34"}, {5, "16"}, {3, ""}, {4, ""}, {6, ""}, {0, ""}};
    for (const auto& [quality, flag] : flags) {
        SCOPED_TRACE(quality);
        geotag_position p = south_west();
        p.quality = quality;
        const xmp_with_position written = write_position_into_xmp(packet(before, 100), p);
        EXPECT_EQ(written.problem, "");
        EXPECT_EQ(between(written.packet, "drone-dji:RtkFlag=\"", "\""), flag);
        EXPECT_EQ(written.packet.find("RtkFlag") == std::string::npos, flag.empty());
        EXPECT_EQ(written.packet.size(), packet(before, 100).size());
    }
}

// A packet without room for the optional accuracies is written without them, and says so.
TEST(XmpPosition, TheAccuraciesAreLeftOutWhereThereIsNoRoom) {
    const std::string without = packet("<rdf:Description rdf:about=\"\"/>", 10);
    const std::size_t with_size = write_position_into_xmp(without, south_west()).packet.size();
    ASSERT_GT(with_size, without.size());
    xmp_with_position written = write_position_into_xmp(without, south_west(), with_size);
    EXPECT_EQ(written.note, "");
    EXPECT_NE(written.packet.find("Camera:GPSZAccuracy"), std::string::npos);
    written = write_position_into_xmp(without, south_west(), with_size - 1);
    EXPECT_EQ(written.problem, "");
    EXPECT_EQ(written.packet, without);
    EXPECT_EQ(written.note, "its XMP has no room for Pix4D's Camera:GPSXYAccuracy and "
                            "Camera:GPSZAccuracy: copied without them");
}

// A negative height in exif:GPSAltitude, which holds the height's size, needs its Ref.
TEST(XmpPosition, AnAltitudeWithoutItsRefGetsIt) {
    geotag_position below = south_west();
    below.height = -12.3456;
    const xmp_with_position attribute = write_position_into_xmp(
        packet("<rdf:Description exif:GPSAltitude=\"330113739/250000\"/>", 100), below);
    EXPECT_EQ(attribute.problem, "");
    EXPECT_NE(attribute.packet.find("exif:GPSAltitude=\"12346/1000\" exif:GPSAltitudeRef=\"1\"/>"),
              std::string::npos)
        << attribute.packet;
    const xmp_with_position element = write_position_into_xmp(
        packet("<rdf:Description>\n  <exif:GPSAltitude>5/1</exif:GPSAltitude>\n"
               "</rdf:Description>",
               100),
        below);
    EXPECT_EQ(element.problem, "");
    EXPECT_NE(element.packet.find("\n  <exif:GPSAltitude>12346/1000</exif:GPSAltitude>\n"
                                  "  <exif:GPSAltitudeRef>1</exif:GPSAltitudeRef>\n"),
              std::string::npos)
        << element.packet;
    // Above the ellipsoid the Ref says so.
    EXPECT_NE(write_position_into_xmp(packet("<rdf:Description exif:GPSAltitude=\"1/1\"/>", 100),
                                      south_west())
                  .packet.find("exif:GPSAltitude=\"863584/1000\" exif:GPSAltitudeRef=\"0\"/>"),
              std::string::npos);
}

// The fix quality of the old position goes with it: DJI's GpsStatus and AltitudeType, and the
// RTK deviations when the new position has none.
TEST(XmpPosition, OldFixQualityDoesNotStayBesideTheNewPosition) {
    geotag_position p = south_west();
    p.sdn = p.sde = p.sdu = std::nullopt;
    const std::string before =
        "<rdf:Description drone-dji:GpsStatus=\"RTK\" drone-dji:AltitudeType=\"RtkAlt\" "
        "drone-dji:GpsLatitude=\"+40.5637811\" drone-dji:RtkStdLon=\"1.37450\" "
        "drone-dji:RtkStdLat=\"1.56316\" drone-dji:RtkStdHgt=\"2.96527\"/>";
    const xmp_with_position written = write_position_into_xmp(packet(before, 0), p);
    EXPECT_EQ(written.problem, "");
    const std::string after = "<rdf:Description drone-dji:GpsLatitude=\"-20.2327963120\"/>";
    EXPECT_EQ(written.packet, packet(after, before.size() - after.size()));
}

// A packet padded with CR LF keeps each CR LF whole, as it grows into its padding and as it
// shrinks.
TEST(XmpPosition, PaddingWithCrLfKeepsItsLineEnds) {
    const std::string head =
        "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\r\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\r\n";
    const std::string tail = "\r\n</rdf:RDF></x:xmpmeta>";
    std::string padding;
    for (int line = 0; line < 3; ++line)
        padding += "\r\n" + std::string(6, ' ');
    padding += "\r\n";
    const auto crlf_kept = [](const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if ((text[i] == '\n') != (i > 0 && text[i - 1] == '\r')) return false;
        return true;
    };
    geotag_position p = south_west();
    p.sdn = p.sde = p.sdu = std::nullopt;
    // Longer by 10 bytes, shorter by 1, and longer by 20: more than the padding's blanks.
    for (const std::string& fields :
         {std::string("drone-dji:GpsLatitude=\"+1.5\""),
          std::string("drone-dji:GpsLatitude=\"+1000.50000000000\""),
          std::string("drone-dji:GpsLatitude=\"+1.5\" drone-dji:GpsLongitude=\"+1.5\"")}) {
        SCOPED_TRACE(fields);
        const std::string before =
            head + "<rdf:Description " + fields + "/>" + tail + padding + "<?xpacket end=\"w\"?>";
        ASSERT_TRUE(crlf_kept(before));
        const xmp_with_position written = write_position_into_xmp(before, p);
        EXPECT_EQ(written.problem, "");
        EXPECT_EQ(written.packet.size(), before.size());
        EXPECT_TRUE(crlf_kept(written.packet)) << written.packet;
        EXPECT_TRUE(written.packet.ends_with("\r\n<?xpacket end=\"w\"?>")) << written.packet;
        EXPECT_NE(written.packet.find("</x:xmpmeta>\r\n"), std::string::npos);
    }
}
