/*
 * Builds a KML document in memory as one string, a placemark at a time, and leaves writing it to
 * the caller. Text that comes from outside passes through xml_text on its way in, while numbers
 * are formatted to a fixed count of decimals.
 */
#include "photo_kml.hpp"

#include "xml_text.hpp"

#include <cstdio>

namespace tessivane::geotag {

namespace {

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Only the value is escaped, so the name must be free of quotes and markup characters, as the
// literals passed below are.
std::string data(std::string_view name, std::string_view value) {
    return "        <Data name=\"" + std::string(name) + "\"><value>" + xml_text(value) +
           "</value></Data>\n";
}

} // namespace

std::string photo_kml_text(const std::vector<kml_photo>& photos, std::string_view document_name) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                       "  <Document>\n"
                       "    <name>" +
                       xml_text(document_name) + "</name>\n";
    for (const kml_photo& photo : photos) {
        if (!photo.position) continue;
        const metadata::geotag_position& p = *photo.position;
        // Formatted once, so that the description and the extended data show the same digits.
        const std::string height = fixed(p.height, 4);
        // KML puts longitude before latitude: latitude 47.5 and longitude 8.25 become
        // "8.250000000,47.500000000".
        text += "    <Placemark>\n"
                "      <name>" +
                xml_text(photo.name) +
                "</name>\n"
                "      <description>mark " +
                xml_text(photo.mark) + ", residual " + xml_text(photo.residual) + " s, " +
                xml_text(photo.status) + ", ellipsoidal height " + height +
                " m</description>\n"
                "      <ExtendedData>\n" +
                data("mark", photo.mark) + data("residual_seconds", photo.residual) +
                data("status", photo.status) + data("ellipsoidal_height", height) +
                "      </ExtendedData>\n"
                // On the ground: the height is over the ellipsoid, which viewers do not take.
                "      <Point><coordinates>" +
                fixed(p.longitude, 9) + "," + fixed(p.latitude, 9) +
                "</coordinates></Point>\n"
                "    </Placemark>\n";
    }
    return text + "  </Document>\n</kml>\n";
}

} // namespace tessivane::geotag
