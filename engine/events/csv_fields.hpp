#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// Splits one CSV line (without its line break) into fields: commas separate them, a field in
// double quotes may hold commas and doubled quotes.
std::vector<std::string> split_csv_line(std::string_view line);

// The text without blanks and tabs at either end.
std::string_view trimmed(std::string_view text);

} // namespace tessivane
