#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::metadata {

// One property of an XMP packet as a reader finds it: by its namespace URI (the prefix resolved
// through the xmlns: declarations in scope) and its local name, in attribute form
// (prefix:Name="value") or element form (<prefix:Name ...>value</prefix:Name>).
struct xmp_property {
    std::string uri;            // the namespace
    std::string name;           // the local name
    std::string_view qualified; // prefix:Name as the packet writes it
    bool attribute = false;
    // Where the tag that holds it starts: an attribute's element, or the element itself.
    std::size_t element = 0;
    // From the attribute's name to its closing quote, or from the element's "<" to the end of
    // its end tag (or of its "/>").
    std::size_t begin = 0, end = 0;
    // Where the blanks before begin start.
    std::size_t blanks = 0;
    // The value's text: the attribute's value between its quotes, or the element's content when
    // it is text alone (no element, comment or other markup inside). Empty for an empty element
    // and an element whose value is a structure or has qualifiers.
    std::optional<std::pair<std::size_t, std::size_t>> value;
};

// What a reading of a packet found: every attribute and every element in document order, an
// element before its attributes, or why the packet does not read. A namespace declaration is an
// attribute of the xmlns namespace named by its prefix ("" for the default namespace).
struct xmp_reading {
    std::vector<xmp_property> properties;
    std::string problem; // one line; empty when the packet read
};

// Reads an XMP packet as XML: tags, attributes with their quotes, comments, processing
// instructions and CDATA sections are told apart, so that text inside a value or a comment is
// never taken for a property. A prefix that no declaration in scope binds is taken for the
// namespace readers give it by name (drone-dji, drone-skydio, exif, exifEX, Camera, xmpNote,
// rdf), as exiftool does. A document type declaration, a tag or comment that does not end, or
// end tags out of order are a problem.
xmp_reading read_xmp_properties(std::string_view packet);

// The namespaces of the properties a position is written into.
namespace xmp_namespace {
inline constexpr std::string_view rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view dji = "http://www.dji.com/drone-dji/1.0/";
inline constexpr std::string_view skydio = "https://www.skydio.com/drone-skydio/1.0/";
inline constexpr std::string_view exif = "http://ns.adobe.com/exif/1.0/";
inline constexpr std::string_view exif_ex = "http://cipa.jp/exif/1.0/";
inline constexpr std::string_view camera = "http://pix4d.com/camera/1.0/";
inline constexpr std::string_view note = "http://ns.adobe.com/xmp/note/";
inline constexpr std::string_view xmlns = "http://www.w3.org/2000/xmlns/";
} // namespace xmp_namespace

} // namespace tessivane::metadata
