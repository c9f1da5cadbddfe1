#pragma once

#include <string_view>

namespace tessivane {

// Reads the offset field: a decimal number, fraction and exponent allowed, cut toward zero to
// whole milliseconds; throws std::runtime_error for text that is no number.
long long parse_offset_ms(std::string_view text);

} // namespace tessivane
