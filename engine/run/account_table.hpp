#pragma once

#include "mark_account.hpp"

#include <cstdio>

namespace tessivane {

// The header row of the account table.
inline constexpr const char* account_table_header =
    "mark,source,input_line,status,time_as_read,time_in_gps,time_after_offset,epoch,output_line,"
    "seconds_since_previous,shared_epoch,photo";

// Writes the account of a run as CSV rows: a row for every time mark of the observation file, then
// one for every flight-record event, each naming its file as the user gave it and its line there.
void write_account_rows(const mark_account& account, std::FILE* out);

// Writes the header row and then the account's rows.
void write_account_table(const mark_account& account, std::FILE* out);

} // namespace tessivane
