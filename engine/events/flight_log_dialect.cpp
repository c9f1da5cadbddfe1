#include "flight_log_dialect.hpp"

#include "csv_fields.hpp"

#include <stdexcept>

namespace tessivane {

namespace {

std::size_t column_of(const std::vector<std::string>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    return flight_log_columns::none;
}

// Throws unless every column the dialect needs is there.
void require_columns(std::initializer_list<std::pair<std::size_t, std::string_view>> needed) {
    std::string missing;
    for (const auto& [index, name] : needed)
        if (index == flight_log_columns::none) missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty())
        throw std::runtime_error("the header row names no " + missing + " column");
}

} // namespace

flight_log_columns recognise_flight_log_header(std::string_view header_row) {
    flight_log_columns c;
    for (const std::string& field : split_csv_line(header_row))
        c.names.emplace_back(trimmed(field));
    const auto at = [&](std::string_view name) { return column_of(c.names, name); };

    if (const std::size_t time = at("datetime(utc)"), photo = at("isPhoto");
        time != c.none || (photo != c.none && at("CAMERA.isPhoto") == c.none)) {
        c.dialect = flight_log_dialect::log_export;
        c.time = time;
        c.milliseconds = at("time(millisecond)");
        c.photo = photo;
        require_columns({{c.time, "datetime(utc)"},
                            {c.milliseconds, "time(millisecond)"},
                            {c.photo, "isPhoto"}});
        return c;
    }
    const std::size_t local_date = at("CUSTOM.date [local]"),
                      local_time = at("CUSTOM.updateTime [local]"), utc = at("CUSTOM.dateTime"),
                      camera_photo = at("CAMERA.isPhoto");
    if (utc != c.none) {
        c.dialect = flight_log_dialect::utc_time;
        c.time = utc;
        c.photo = camera_photo;
        require_columns({{c.photo, "CAMERA.isPhoto"}});
        return c;
    }
    if (local_date != c.none || local_time != c.none || camera_photo != c.none) {
        c.dialect = flight_log_dialect::local_time;
        c.date = local_date;
        c.time = local_time;
        c.photo = camera_photo;
        require_columns({{c.date, "CUSTOM.date [local]"},
                            {c.time, "CUSTOM.updateTime [local]"},
                            {c.photo, "CAMERA.isPhoto"}});
        return c;
    }
    // The converter's CSV says in its header where it put the text log's line.
    if (c.names.size() > 2 && c.names[2] == "source_line") c.source_line = 2;
    return c;
}

std::optional<record_time> dialect_record_time(flight_log_dialect dialect) {
    switch (dialect) {
    case flight_log_dialect::converter: return record_time{record_time::scale::gps, {}};
    case flight_log_dialect::local_time: return std::nullopt;
    case flight_log_dialect::log_export:
    case flight_log_dialect::utc_time: return record_time{record_time::scale::utc, {}};
    }
    return std::nullopt;
}

} // namespace tessivane
