// The converter's reading of a text flight log: any line either is passed over, refused with a
// reason, or becomes a CSV row whose time stamp Tessivane reads as the record's date and time.

#include "flight_record.hpp"
#include "fuzz_check.hpp"
#include "txtlog_rows.hpp"

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <vector>

using namespace tessivane;
using namespace tessivane::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> row;
    try {
        row = csv_row_of(line, 7);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (!row) return 0;
    require(row->ends_with('\n') && row->find('\n') == row->size() - 1,
            "a row that is not one line: " + *row);
    // The record's own fields, as the converter's format describes them.
    std::vector<std::string> fields;
    std::istringstream words{std::string(line)};
    for (std::string word; words >> word;)
        fields.push_back(word);
    require(fields.size() >= 3, "a row from a record of fewer than three fields");
    const std::string &date = fields[0], &time = fields[1];
    std::string fraction = time.size() > 9 ? time.substr(9) : "";
    fraction.resize(6, '0');
    const date_time expected = make_date_time(
        std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)), std::stoi(date.substr(8, 2)),
        std::stoi(time.substr(0, 2)), std::stoi(time.substr(3, 2)), std::stoi(time.substr(6, 2)),
        std::stoll(fraction));
    std::string expected_rest = fields[2] == "1" ? "Yes,7" : "No,7";
    for (std::size_t i = 3; i < fields.size(); ++i)
        expected_rest += "," + fields[i];
    const auto comma = row->find(',');
    require(comma != std::string::npos, "a row without fields: " + *row);
    require(parse_flight_stamp(row->substr(0, comma)) == expected,
            "the stamp reads another time than the record's: " + *row);
    require(row->substr(comma + 1) == expected_rest + "\n", "fields changed: " + *row);
    return 0;
}
