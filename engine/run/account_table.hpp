#pragma once

#include "mark_account.hpp"

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace tessivane {

// The header row of the account table.
inline constexpr const char* account_table_header =
    "mark,source,input_line,status,time_as_read,time_in_gps,time_after_offset,epoch,output_line,"
    "seconds_since_previous,shared_epoch,photo";

// The columns a table gains when photos were matched with the events.
inline constexpr const char* account_photo_columns = ",photo_file,photo_status";

// The name and match status of the photo of each event, by the event's mark number.
using photos_of_marks = std::map<std::size_t, std::pair<std::string, std::string>>;

// Writes the account of a run as CSV rows: a row for every time mark of the observation file, then
// one for every flight-record event, each naming its file as the user gave it and its line there;
// with photos, each row ends in its event's photo and that photo's status.
void write_account_rows(const mark_account& account, std::FILE* out,
                        const photos_of_marks* photos = nullptr);

// Writes the header row and then the account's rows.
void write_account_table(const mark_account& account, std::FILE* out);

} // namespace tessivane
