/*
 * Reads an XMP packet in one forward pass and lists its elements and attributes with their byte
 * positions, so that a caller can find a field by namespace and change its text in place. The
 * reader jumps from one "<" to the next, and the branch that handles each piece of markup sets the
 * position where the search goes on. A start tag adds its properties and opens an element; the
 * matching end tag completes that element's end and value and drops the prefixes it bound. The
 * stack of open elements and the prefix bindings therefore grow and shrink together. The first
 * thing that does not read ends the pass with a problem.
 */
#include "xmp_properties.hpp"

#include <map>

namespace tessivane::metadata {

namespace {

// The xml prefix is bound by the XML namespaces standard itself, so packets use it without a
// declaration.
constexpr std::string_view xml_namespace = "http://www.w3.org/XML/1998/namespace";

// These four are all the white space XML knows; std::isspace would also take form feeds and
// vertical tabs.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The namespaces readers give the usual prefixes when no declaration binds them.
std::string_view namespace_by_name(std::string_view prefix) {
    if (prefix == "drone-dji") return xmp_namespace::dji;
    if (prefix == "drone-skydio") return xmp_namespace::skydio;
    if (prefix == "exif") return xmp_namespace::exif;
    if (prefix == "exifEX") return xmp_namespace::exif_ex;
    if (prefix == "Camera") return xmp_namespace::camera;
    if (prefix == "xmpNote") return xmp_namespace::note;
    if (prefix == "rdf") return xmp_namespace::rdf;
    // An unknown prefix gives an empty namespace, which is no error: the property is still listed.
    return {};
}

// An element whose end tag has not come yet.
struct open_element {
    std::string_view qualified;
    // An index and not a pointer, since the list of properties may reallocate while the element is
    // open.
    std::size_t index = 0;   // its property
    std::size_t content = 0; // where its content starts
    // Set by a child element, comment, CDATA section or processing instruction; the element then
    // gets no value.
    bool markup_inside = false;
    std::size_t declared = 0; // the prefixes it binds
};

// An attribute as the tag writes it.
struct raw_attribute {
    std::string_view qualified;
    // Packet positions. For a="5" with its leading blank at 10: blanks 10, begin 11, value_begin
    // 14, value_end 15, the closing quote.
    std::size_t begin = 0, blanks = 0, value_begin = 0, value_end = 0;
};

// Good for one read() only, which moves the result out. It keeps views of the text, which must
// outlive it.
class packet_reader {
  public:
    explicit packet_reader(std::string_view text) : text_(text) {}

    xmp_reading read() {
        std::size_t pos = 0;
        for (std::size_t lt = text_.find('<'); lt != std::string_view::npos;
             lt = text_.find('<', pos)) {
            const std::string_view rest = text_.substr(lt);
            // Marking the innermost element is enough: the ones around it were marked when their
            // child opened.
            if (!open_.empty() && !rest.starts_with("</")) open_.back().markup_inside = true;
            if (rest.starts_with("<?")) {
                if (!skip_to(lt, "?>", pos))
                    return failed("a processing instruction does not end", lt);
            } else if (rest.starts_with("<!--")) {
                if (!skip_to(lt, "-->", pos)) return failed("a comment does not end", lt);
            } else if (rest.starts_with("<![CDATA[")) {
                if (!skip_to(lt, "]]>", pos)) return failed("a CDATA section does not end", lt);
            } else if (rest.starts_with("<!")) {
                // Tested after comments and CDATA sections, which begin with "<!" as well.
                return failed("a document type or other declaration", lt);
            } else if (rest.starts_with("</")) {
                if (!end_tag(lt, pos)) return failed("an end tag out of order", lt);
            } else if (const char* why = start_tag(lt, pos)) {
                return failed(why, lt);
            }
        }
        // Names the innermost element left open, by where its start tag begins.
        if (!open_.empty())
            return failed("an element does not end", reading_.properties[open_.back().index].begin);
        return std::move(reading_);
    }

  private:
    std::string_view text_;
    xmp_reading reading_;
    std::vector<open_element> open_;
    std::map<std::string_view, std::vector<std::string_view>> bound_; // innermost last
    std::vector<std::string_view> declared_;                          // in order of binding

    // Returns a fresh reading, so a packet that fails halfway yields no properties at all.
    xmp_reading failed(const char* why, std::size_t at) {
        return {{}, std::string(why) + " at byte " + std::to_string(at)};
    }

    bool skip_to(std::size_t from, std::string_view end, std::size_t& pos) const {
        const std::size_t at = text_.find(end, from + 2);
        if (at == std::string_view::npos) return false;
        pos = at + end.size();
        return true;
    }

    std::size_t skip_blanks(std::size_t p) const {
        while (p < text_.size() && is_blank(text_[p]))
            ++p;
        return p;
    }

    std::size_t blanks_before(std::size_t p) const {
        while (p > 0 && is_blank(text_[p - 1]))
            --p;
        return p;
    }

    // Stops at a blank, at one of the stops or at the end of the text; a result equal to p means
    // there is no name.
    std::size_t name_end(std::size_t p, std::string_view stops) const {
        while (p < text_.size() && !is_blank(text_[p]) &&
               stops.find(text_[p]) == std::string_view::npos)
            ++p;
        return p;
    }

    std::string_view namespace_of(std::string_view prefix) const {
        // The innermost declaration wins, even over the usual meaning of a prefix. Lists emptied
        // by unbind() stay in the map, hence the second test.
        if (const auto found = bound_.find(prefix); found != bound_.end() && !found->second.empty())
            return found->second.back();
        if (prefix == "xml") return xml_namespace;
        return namespace_by_name(prefix);
    }

    // Undoes the latest bindings, newest first. The count must be what the closing element
    // declared, or outer declarations would be lost.
    void unbind(std::size_t count) {
        for (; count > 0; --count) {
            bound_[declared_.back()].pop_back();
            declared_.pop_back();
        }
    }

    // A property named by its qualified name; attributes without a prefix have no namespace.
    xmp_property property_named(std::string_view qualified, bool attribute) const {
        xmp_property p;
        const std::size_t colon = qualified.find(':');
        const std::string_view prefix =
            colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
        p.name = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
        // An element without a prefix looks up the empty prefix, which is where a default
        // namespace is bound.
        if (colon != std::string_view::npos || !attribute) p.uri = namespace_of(prefix);
        p.qualified = qualified;
        p.attribute = attribute;
        return p;
    }

    bool end_tag(std::size_t lt, std::size_t& pos) {
        const std::size_t name = lt + 2;
        const std::size_t after = name_end(name, ">");
        const std::size_t gt = skip_blanks(after);
        // The name must match the innermost open element as written, prefix included; blanks
        // before the ">" are allowed. The bounds test comes first, as gt may be the end of the
        // text.
        if (gt >= text_.size() || text_[gt] != '>' || open_.empty() ||
            open_.back().qualified != text_.substr(name, after - name))
            return false;
        const open_element& element = open_.back();
        xmp_property& property = reading_.properties[element.index];
        // Until here the end was that of the start tag.
        property.end = gt + 1;
        // <a></a> gets a value of zero length here, while <a/> never comes this way and has none.
        if (!element.markup_inside) property.value = {{element.content, lt}};
        // Must come before pop_back(), which ends the life of the element referred to.
        unbind(element.declared);
        open_.pop_back();
        pos = gt + 1;
        return true;
    }

    // Reads a start tag; the reason when it does not read.
    const char* start_tag(std::size_t lt, std::size_t& pos) {
        const std::size_t name = lt + 1;
        std::size_t p = name_end(name, "/>");
        if (p == name) return "a tag without a name";
        const std::string_view qualified = text_.substr(name, p - name);
        std::vector<raw_attribute> attributes;
        bool empty = false;
        // Each turn reads one attribute; the tag's ">" or "/>" ends the loop with p just behind
        // it.
        for (;;) {
            const std::size_t blanks = p;
            p = skip_blanks(p);
            if (p >= text_.size()) return "a tag does not end";
            if (text_[p] == '>') {
                ++p;
                break;
            }
            if (text_[p] == '/') {
                if (p + 1 >= text_.size() || text_[p + 1] != '>') return "a stray / in a tag";
                empty = true;
                p += 2;
                break;
            }
            // No blank was skipped, as between the two in a="1"b="2".
            if (p == blanks) return "attributes without blanks between them";
            raw_attribute a;
            a.begin = p;
            a.blanks = blanks;
            const std::size_t after = name_end(p, "=/>");
            if (after == p) return "an attribute without a name";
            a.qualified = text_.substr(p, after - p);
            p = skip_blanks(after);
            if (p >= text_.size() || text_[p] != '=') return "an attribute without a value";
            p = skip_blanks(p + 1);
            if (p >= text_.size() || (text_[p] != '"' && text_[p] != '\''))
                return "an attribute value without quotes";
            // Only the same kind of quote closes the value, so it may hold the other kind, ">" or
            // "/".
            const std::size_t close = text_.find(text_[p], p + 1);
            if (close == std::string_view::npos) return "an attribute value does not end";
            a.value_begin = p + 1;
            a.value_end = close;
            attributes.push_back(a);
            p = close + 1;
        }
        // The declarations hold for the element's own name and attributes.
        std::size_t declared = 0;
        // A pass of its own over the collected attributes, because a declaration may stand behind
        // the attribute that uses its prefix.
        for (const raw_attribute& a : attributes) {
            if (a.qualified != "xmlns" && !a.qualified.starts_with("xmlns:")) continue;
            // "xmlns:exif" gives "exif". Plain "xmlns" has 5 characters, so the cut is held to 5
            // and gives the empty prefix; substr(6) would throw.
            const std::string_view prefix =
                a.qualified.substr(std::min<std::size_t>(6, a.qualified.size()));
            bound_[prefix].push_back(text_.substr(a.value_begin, a.value_end - a.value_begin));
            declared_.push_back(prefix);
            ++declared;
        }
        xmp_property element = property_named(qualified, false);
        element.element = element.begin = lt;
        element.blanks = blanks_before(lt);
        // Final for an element that ends in "/>"; end_tag() moves it for the others.
        element.end = p;
        // Taken before the element is added, so it is the element's own place; its attributes
        // follow it.
        const std::size_t index = reading_.properties.size();
        reading_.properties.push_back(std::move(element));
        for (const raw_attribute& a : attributes) {
            xmp_property attribute;
            if (a.qualified == "xmlns" || a.qualified.starts_with("xmlns:")) {
                attribute.uri = xmp_namespace::xmlns;
                attribute.name = a.qualified.substr(std::min<std::size_t>(6, a.qualified.size()));
                attribute.qualified = a.qualified;
                attribute.attribute = true;
            } else {
                attribute = property_named(a.qualified, true);
            }
            attribute.element = lt;
            attribute.begin = a.begin;
            attribute.end = a.value_end + 1;
            attribute.blanks = a.blanks;
            attribute.value = {{a.value_begin, a.value_end}};
            reading_.properties.push_back(std::move(attribute));
        }
        // No end tag will come to release the bindings of an empty element, so they go now, after
        // its attributes were resolved.
        if (empty)
            unbind(declared);
        else
            open_.push_back({qualified, index, p, false, declared});
        pos = p;
        return nullptr;
    }
};

} // namespace

// Each property's qualified name is a view into the packet, which must outlive the reading. Values
// are positions of the text as written, with character references left undecoded.
xmp_reading read_xmp_properties(std::string_view packet) {
    return packet_reader(packet).read();
}

} // namespace tessivane::metadata
