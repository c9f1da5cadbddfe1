/*
 * Decides from a column header how the rows after it are to be read. The header line is taken
 * apart in order: the '%', the time system, an optional separator sign, then the column names,
 * which are matched against a table of known layouts. A comment line without a time system gives
 * false, and a header with unknown columns throws.
 */
#include "position_layout.hpp"

#include "position_fields.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace tessivane::positions {

namespace {

// The names are compared by position from the first column; a header may go on with more columns
// after them.
struct known_layout {
    coordinate_form form;
    std::vector<std::string_view> columns; // the first columns after the time
};

// The columns RTKLIB (rnx2rtkp, rtkpost, their demo5 builds, Emlid Studio) writes after the time.
const known_layout known_layouts[] = {
    {coordinate_form::degrees,
     {"latitude(deg)", "longitude(deg)", "height(m)", "Q", "ns", "sdn(m)", "sde(m)", "sdu(m)"}},
    {coordinate_form::degrees_minutes_seconds,
     {"latitude(d'\")", "longitude(d'\")", "height(m)", "Q", "ns", "sdn(m)", "sde(m)", "sdu(m)"}},
    {coordinate_form::ecef,
     {"x-ecef(m)", "y-ecef(m)", "z-ecef(m)", "Q", "ns", "sdx(m)", "sdy(m)", "sdz(m)"}},
};

// Looked for straight after the eight columns of the ECEF layout, so they matter only from index
// 8.
const std::vector<std::string_view> ecef_covariance_columns{"sdxy(m)", "sdyz(m)", "sdzx(m)"};

const char* const rnx2rtkp_choices =
    "rnx2rtkp with its default latitude/longitude/height, -g or -e; rtkpost with the Solution "
    "Format Lat/Lon/Height or X/Y/Z-ECEF";

// The lower bound keeps std::equal within the fields that were read: three names from index 8 need
// 11 columns. The upper bound refuses a header with more fields than field_list can hold.
bool starts_with_columns(const field_list& columns, const std::vector<std::string_view>& names,
                         std::size_t from = 0) {
    return columns.size() >= from + names.size() && columns.size() <= field_list::capacity &&
           std::equal(names.begin(), names.end(), columns.at.begin() + std::ptrdiff_t(from));
}

} // namespace

// The extern declaration in the header gives this constant external linkage, so other source files
// can use it.
const char* const nmea_refusal =
    "NMEA sentences, not a position file: rnx2rtkp without -n (rtkpost: Solution Format "
    "Lat/Lon/Height or X/Y/Z-ECEF, not NMEA0183)";

bool read_column_header(std::string_view line, const std::string& name, position_layout& layout) {
    std::string_view rest = trimmed(line.substr(1));
    std::string_view system;
    // The word must not run on into a letter or digit: "UTC" and "UTC;" match, "UTC1" does not.
    for (std::string_view word : {"GPST", "UTC", "JST"})
        if (rest.starts_with(word) &&
            (rest.size() == word.size() ||
             !std::isalnum(static_cast<unsigned char>(rest[word.size()]))))
            system = word;
    if (system.empty()) return false;
    rest = trimmed(rest.substr(system.size()));
    position_layout read;
    read.scale = system == "GPST"  ? time_scale::gpst
                 : system == "UTC" ? time_scale::utc
                                   : time_scale::jst;
    // "GPST;latitude(deg);..." leaves ';' in front, which becomes the separator. For blanks or
    // tabs the trimmed rest starts with a letter, and ' ' stays.
    if (!rest.empty() && !std::isalnum(static_cast<unsigned char>(rest.front()))) {
        read.separator = rest.front();
        rest.remove_prefix(1);
    }
    const field_list columns = split(rest, read.separator);
    const auto known = std::find_if(
        std::begin(known_layouts), std::end(known_layouts),
        [&](const known_layout& k) { return starts_with_columns(columns, k.columns); });
    if (known == std::end(known_layouts)) {
        // A header may name no columns at all; the message then shows an empty name.
        const std::string_view first = columns.size() == 0 ? std::string_view() : columns.at[0];
        if (first == "e-baseline(m)")
            throw std::runtime_error(name +
                                     ": a position file of east/north/up baselines, which give "
                                     "no place: rnx2rtkp without -a (rtkpost: Solution Format "
                                     "Lat/Lon/Height or X/Y/Z-ECEF, not E/N/U-Baseline)");
        throw std::runtime_error(name + ": a position file of columns '" + std::string(first) +
                                 "...', not one of RTKLIB's (" + rnx2rtkp_choices + ")");
    }
    read.form = known->form;
    // Counts the columns past the known eight as well.
    read.columns = columns.size();
    read.ecef_covariance = read.form == coordinate_form::ecef &&
                           starts_with_columns(columns, ecef_covariance_columns, 8);
    // Written only once everything has been accepted, so the caller's layout is unchanged after
    // false or an exception.
    layout = read;
    return true;
}

} // namespace tessivane::positions
