#pragma once

#include <string>
#include <string_view>

namespace tessivane {

// RINEX COMMENT header lines for a text: 60-character pieces, each padded with blanks and
// labelled "COMMENT", each with a line break.
std::string comment_lines(std::string_view text);

// The offset written with at least four characters, zeros after any minus sign.
std::string zero_filled_offset(long long offset_ms);

// The comment text that records a time shift made at the given local time text.
std::string manipulation_comment_text(long long offset_ms, std::string_view local_time);

// The current local date and time as "YYYY-MM-DD hh:mm:ss".
std::string local_time_now();

} // namespace tessivane
