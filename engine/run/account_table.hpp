#pragma once

#include "mark_account.hpp"

#include <cstdio>

namespace tessivane {

// The header row of the account table.
inline constexpr const char* account_table_header =
    "mark,source,input_line,status,time_as_read,time_after_offset,epoch,output_line,"
    "seconds_since_previous,shared_epoch,photo";

// Writes the account of a run as CSV, header row first: a row for every time mark of the
// observation file, then one for every flight-record event.
void write_account_table(const mark_account& account, std::FILE* out);

} // namespace tessivane
