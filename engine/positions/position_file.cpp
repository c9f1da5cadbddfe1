/*
 * Streams a position file to a callback, line by line. The two record functions feed
 * position_lines, which keeps the layout from the last column header and parses each row by it.
 * The row functions wrap them and pass each record through completed, and the vector functions
 * collect those rows. Rows before a faulty line have already reached the sink when the exception
 * is thrown.
 */
#include "position_file.hpp"

#include "file_checks.hpp"
#include "line_reader.hpp"
#include "position_fields.hpp"
#include "position_layout.hpp"
#include "position_row_text.hpp"

#include <optional>
#include <stdexcept>

namespace tessivane::positions {

namespace {

// The rows of a position file, fed line by line.
class position_lines {
  public:
    position_lines(const std::string& name, const position_record_sink& each_record)
        : name_(name), each_record_(each_record) {}

    void add(std::string_view raw, std::size_t line_number) {
        // A UTF-8 byte order mark an editor put first is no part of the text.
        if (line_number == 1 && raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
        const std::string_view line = trimmed(raw);
        if (line.empty()) return;
        if (line.front() == '%') {
            // A comment that is no column header must not disturb the layout in force, hence the
            // separate object.
            position_layout read;
            if (read_column_header(line, name_, read)) layout_ = read;
            return;
        }
        if (!layout_) {
            // The place is put together only on failure, which spares building a string for each
            // good row.
            const std::string where = name_ + ", line " + std::to_string(line_number);
            if (line.front() == '$') throw std::runtime_error(where + ": " + nmea_refusal);
            throw std::runtime_error(where + ": a row before the '%  GPST  latitude(deg) ...' "
                                             "column header: not a position file of RTKLIB "
                                             "(such as NAME_events.pos, the positions at the "
                                             "time marks)");
        }
        position_record record;
        try {
            record = read_position_record(line, *layout_);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(name_ + ", line " + std::to_string(line_number) +
                                     ": not a position row (" + e.what() + ")");
        }
        // Called outside the try block, so an exception from the sink passes through as it is and
        // is not reported as a bad row.
        each_record_(record, line_number);
    }

  private:
    // Name and sink are held by reference; both must outlive this object, as the callers'
    // parameters do.
    const std::string& name_;
    const position_record_sink& each_record_;
    std::optional<position_layout> layout_;
};

} // namespace

void parse_position_records(std::string_view text, const std::string& name,
                            const position_record_sink& each_record) {
    position_lines lines(name, each_record);
    std::size_t line_number = 0;
    for (std::size_t from = 0; from < text.size();) {
        // Without a final '\n' find gives npos, and the minimum turns that into the end of the
        // text.
        const std::size_t end = std::min(text.find('\n', from), text.size());
        lines.add(text.substr(from, end - from), ++line_number);
        from = end + 1;
    }
}

void read_position_records(const std::string& path, const position_record_sink& each_record) {
    require_regular_file(path);
    line_reader reader(path);
    position_lines lines(path, each_record);
    for (text_line line; reader.next(line);)
        lines.add(line.text, reader.line_number());
}

void parse_position_rows(std::string_view text, const std::string& name,
                         const position_row_sink& each_row) {
    // The lambda borrows each_row, which is enough because the records are all delivered before
    // the call returns.
    parse_position_records(text, name, [&](const position_record& record, std::size_t line) {
        each_row(completed(record), line);
    });
}

void read_position_rows(const std::string& path, const position_row_sink& each_row) {
    read_position_records(path, [&](const position_record& record, std::size_t line) {
        each_row(completed(record), line);
    });
}

std::vector<position_row> parse_position_text(std::string_view text, const std::string& name) {
    // Filled by the sink, so an exception discards the rows gathered so far.
    std::vector<position_row> rows;
    parse_position_rows(text, name,
                        [&](const position_row& row, std::size_t) { rows.push_back(row); });
    return rows;
}

std::vector<position_row> read_position_file(const std::string& path) {
    std::vector<position_row> rows;
    read_position_rows(path, [&](const position_row& row, std::size_t) { rows.push_back(row); });
    return rows;
}

} // namespace tessivane::positions
