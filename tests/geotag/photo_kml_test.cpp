// The KML file of photo positions: one placemark per placed photo, well-formed XML whatever the
// names hold.

#include "photo_kml.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::geotag;
using namespace tessivane::testing;

// Three photos go in and the middle one has no position, so the text must hold two placemarks. The
// checks run from the head of the file through coordinates, escaping and count to the closing
// tags.
TEST(PhotoKml, PlacedPhotosWithTheirMarkResidualAndStatus) {
    metadata::geotag_position p;
    p.latitude = -33.856784123;
    p.longitude = 151.215297891;
    p.height = 41.2345;
    const std::vector<kml_photo> photos = {
        {"DJI_0001.JPG", p, "2", "0.012", "matched"},
        {"no_position.JPG", std::nullopt, "", "", "no mark"},
        {"R&D <test> \"1\".jpg", p, "3", "-0.400", "matched, far"},
    };
    const std::string kml = photo_kml_text(photos, "flight & photos");
    // The start is compared whole, so a changed indent or line order fails here. The ampersand of
    // the document name must arrive as &amp;, and the height stands in the description because the
    // point holds two coordinates only.
    EXPECT_TRUE(kml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                                "  <Document>\n"
                                "    <name>flight &amp; photos</name>\n"
                                "    <Placemark>\n"
                                "      <name>DJI_0001.JPG</name>\n"
                                "      <description>mark 2, residual 0.012 s, matched, "
                                "ellipsoidal height 41.2345 m</description>\n"))
        << kml;
    // KML puts longitude before latitude, the reverse of the order in which the fields are set
    // above. All nine decimals must survive.
    EXPECT_NE(kml.find("<Point><coordinates>151.215297891,-33.856784123</coordinates></Point>"),
              std::string::npos);
    EXPECT_EQ(kml.find("no_position"), std::string::npos);
    EXPECT_NE(kml.find("<name>R&amp;D &lt;test&gt; &quot;1&quot;.jpg</name>"), std::string::npos);
    std::size_t placemarks = 0;
    // Each search starts one character after the last hit; starting at the hit itself would find
    // it again and never end.
    for (std::size_t at = kml.find("<Placemark>"); at != std::string::npos;
         at = kml.find("<Placemark>", at + 1))
        ++placemarks;
    EXPECT_EQ(placemarks, 2u);
    EXPECT_TRUE(kml.ends_with("  </Document>\n</kml>\n"));
#ifndef _WIN32
    if (std::filesystem::exists("/usr/bin/xmllint")) {
        temp_folder folder;
        write_bytes(folder / "photos.kml", kml);
        // With --noout xmllint prints nothing but its complaints, so the output explains a failed
        // status.
        const auto [status, output] =
            run_program({"/usr/bin/xmllint", "--noout", folder / "photos.kml"});
        EXPECT_EQ(status, 0) << output;
    }
#endif
}

namespace {

// A placed photo of that name.
kml_photo placed(std::string name) {
    metadata::geotag_position p;
    p.latitude = 47.5;
    p.longitude = 8.5;
    return {std::move(name), p, "1", "0.001000", "matched"};
}

// Names as a folder may hold them: control characters XML does not allow and bytes that are not
// UTF-8 become U+FFFD in the text; valid UTF-8, tabs and DEL stay as they are.
const struct {
    // Each byte that is no part of valid UTF-8 becomes its own U+FFFD: the encoded surrogate ED A0
    // 80 gives three, while EF BF BE, valid UTF-8 for a character XML forbids, gives one. The
    // first literal is split because \x01b would be read as a single escape.
    std::string name, shown;
} awkward_names[] = {
    {"a\x01"
     "b.jpg",
     "a\xEF\xBF\xBD"
     "b.jpg"},
    {"\x1F\x0B\x0C.jpg", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.jpg"},
    {"caf\xE9.jpg", "caf\xEF\xBF\xBD.jpg"},
    {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7.jpg",
     "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7.jpg"},
    {"end\xC3", "end\xEF\xBF\xBD"},
    {"\xC0\xAF.jpg", "\xEF\xBF\xBD\xEF\xBF\xBD.jpg"},
    {"\xED\xA0\x80.jpg", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.jpg"},
    {"\xF4\x90\x80\x80.jpg", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.jpg"},
    {"\xEF\xBF\xBE.jpg", "\xEF\xBF\xBD.jpg"},
    {"tab\tand\x7F.jpg", "tab\tand\x7F.jpg"},
    {"R&D\x02<1>.jpg", "R&amp;D\xEF\xBF\xBD&lt;1&gt;.jpg"},
};

} // namespace

TEST(PhotoKml, NamesThatXmlCannotHoldAreMadeValidInTheTextOnly) {
    for (const auto& c : awkward_names) {
        const std::string kml = photo_kml_text({placed(c.name)}, c.name);
        // The searched text spans the document name and the placemark name, so one find proves
        // that both were cleaned and escaped alike.
        EXPECT_NE(kml.find("    <name>" + c.shown + "</name>\n    <Placemark>\n      <name>" +
                           c.shown + "</name>\n"),
                  std::string::npos)
            << kml;
    }
}

#ifndef _WIN32
TEST(PhotoKml, AKmlOfAwkwardNamesIsWellFormedForXmllint) {
    if (!std::filesystem::exists("/usr/bin/xmllint")) GTEST_SKIP() << "xmllint is not installed";
    std::vector<kml_photo> photos;
    for (const auto& c : awkward_names)
        photos.push_back(placed(c.name));
    temp_folder folder;
    // One file holds all the awkward names, and its document name adds a stray byte and a control
    // character of its own.
    write_bytes(folder / "photos.kml", photo_kml_text(photos, "caf\xE9\x01"));
    const auto [status, output] =
        run_program({"/usr/bin/xmllint", "--noout", folder / "photos.kml"});
    EXPECT_EQ(status, 0) << output;
}
#endif
