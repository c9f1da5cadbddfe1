// The account of a run's time marks, checked row by row against the output the run wrote.

#include "account_table.hpp"
#include "epoch_time.hpp"
#include "process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

using namespace tessivane;
using namespace tessivane::testing;
using namespace std::chrono;

namespace {

using csv_row = std::vector<std::string>;
// Indexes into a csv_row, in the order the table writes its columns. The enum is unscoped so that
// a name can be used as an index directly; a column added to the table needs its name at the same
// place here, and the count of 12 checked below changed.
enum column {
    number_col,
    source,
    input_line,
    status,
    time_read,
    time_gps,
    time_shifted,
    epoch_col,
    output_line,
    since_previous,
    shared_epoch,
    photo
};

// The file name alone of a source column, which names the file as the run was given it.
std::string name_of(const std::string& source) {
    return std::filesystem::path(source).filename().string();
}

// The table is written to a C stream, so it goes through a temporary file and is read back from
// the start. Fields are split at each comma with no regard for quotes, so the values in these
// tests must not hold commas.
std::vector<csv_row> table_rows(const mark_account& account) {
    std::FILE* file = std::tmpfile();
    write_account_table(account, file);
    std::rewind(file);
    std::string text;
    // An int keeps EOF apart from every byte value; a char could not.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += char(c);
    std::fclose(file);
    std::vector<csv_row> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        csv_row row;
        // getline gives no field for an empty end of line: "a,b," would yield two fields. The
        // extra comma makes it yield three, so a row with an empty last column keeps its full
        // width.
        std::istringstream fields(line + ",");
        for (std::string field; std::getline(fields, field, ',');)
            row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// "YYYY-MM-DD hh:mm:ss.fffffff" of an epoch or event line: its time text and its tail.
std::string seven_decimals(const std::string& line) {
    const epoch_key key = epoch_key_of(line);
    const auto day = floor<days>(key.time);
    const year_month_day ymd{day};
    const hh_mm_ss hms{key.time - day};
    char text[64];
    // Dividing the microseconds by 100 leaves four decimals and the key's tail supplies the rest:
    // 01.1000000 gives 1000 and then the tail 000.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%04d%s", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()), int(hms.seconds().count()),
                  int(hms.subseconds().count() / 100), key.tail.c_str());
    return text;
}

// The checks look at the last character of a line for an event's count, so the break has to go
// first.
std::vector<std::string> lines_without_breaks(const std::string& bytes) {
    std::vector<std::string> lines = lf_lines(bytes);
    for (std::string& line : lines)
        if (line.ends_with('\n')) line.pop_back();
    return lines;
}

// Every row against the input and the output: input line and time as read, output line and
// shifted time, the epoch that follows the event's group, and whether that group holds more than
// one event. Returns how many rows say their epoch is shared.
int check_rows_against_files(const std::vector<csv_row>& rows, const std::string& input,
                             const std::string& output) {
    const std::vector<std::string> in = lines_without_breaks(input);
    const std::vector<std::string> out = lines_without_breaks(output);
    EXPECT_EQ(rows.at(0).size(), 12u);
    int shared = 0;
    // Row 0 holds the column names.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const csv_row& row = rows[r];
        SCOPED_TRACE("row " + std::to_string(r));
        // Only rows from the observation file are looked up in the input; a flight record's line
        // numbers count lines of another file.
        if (name_of(row[source]) == "f.obs") {
            const std::string& line = in.at(std::stoul(row[input_line]) - 1);
            EXPECT_EQ(seven_decimals(line), row[time_read]);
            EXPECT_EQ(line.back(), row[status] == "invalid" ? '1' : '0');
        }
        // Invalid, replaced and left out marks are not in the output, so their output line must be
        // empty.
        if (row[status] != "valid") {
            EXPECT_EQ(row[output_line], "");
            continue;
        }
        // The table counts lines from 1, the vector from 0.
        const std::size_t at = std::stoul(row[output_line]) - 1;
        EXPECT_EQ(seven_decimals(out.at(at)), row[time_shifted]);
        // The row's event may stand anywhere in its group, so the search goes both ways: first
        // ends on the group's first event, next on the epoch line after it. Three marks in a row
        // give next - first = 3, and each of their rows must say "yes".
        std::size_t first = at, next = at + 1;
        while (first > 0 && out[first - 1].ends_with("5  0"))
            --first;
        // An event with no epoch after it would run off the end; at() then throws instead of
        // reading past the output.
        while (out.at(next).ends_with("5  0"))
            ++next;
        EXPECT_EQ(seven_decimals(out[next]), row[epoch_col]);
        EXPECT_EQ(row[shared_epoch], next - first > 1 ? "yes" : "no");
        shared += row[shared_epoch] == "yes";
    }
    return shared;
}

std::string header() {
    return "h1\nh2\nh3\nh4\n";
}
std::string epoch(const char* seconds) {
    return std::string("> 2024 05 07 09 05 ") + seconds + "  0  1\nG05 1\n";
}
// The last digit is what makes a mark valid ('0') or invalid ('1') in these tests.
std::string mark(const char* seconds, char count = '0') {
    return std::string("> 2024 05 07 09 05 ") + seconds + "  5  " + count + "\n";
}

// The account of a flight-record run on the files in a folder.
mark_account record_run_account(const temp_folder& folder, const std::string& obs,
                                const std::string& record) {
    // The check is an EXPECT because ASSERT needs a function that returns void. After a failed run
    // the account still comes back, and the row counts in the tests catch it.
    recording_view view;
    view.observation = folder / obs;
    view.flight_record = folder / record;
    view.flight_mode = true;
    mark_account account;
    run_context context = test_context();
    context.account = &account;
    EXPECT_EQ(process(view, context), run_outcome::finished) << view.pane;
    return account;
}

// Runs the observation file's own marks with an offset in milliseconds. A constructor can't use
// ASSERT, so the outcome is kept for the test to check, and the folder is a member so that the
// output can be read afterwards.
struct account_run {
    temp_folder folder;
    recording_view view;
    mark_account account;
    run_outcome outcome{};

    account_run(const std::string& bytes, const std::string& offset) {
        write_bytes(folder / "f.obs", bytes);
        view.observation = folder / "f.obs";
        view.offset = offset;
        run_context context = test_context();
        context.account = &account;
        outcome = process(view, context);
    }
};

} // namespace

TEST(Account, RowsMatchTheOutputTheRunWrote) {
    // Three marks in one interval, one invalid among them, one mark past the last epoch.
    const std::string bytes = header() + epoch("01.0000000") + mark("01.1000000") +
                              mark("01.2000000") + mark("01.2500000", '1') + mark("01.3000000") +
                              epoch("02.0000000") + mark("02.5000000") + epoch("03.0000000") +
                              mark("04.0000000");
    for (const char* line_end : {"\n", "\r\n"}) {
        std::string input = bytes;
        // Stepping by 2 passes the inserted pair; a smaller step would find the same line feed
        // again and never end.
        if (std::string(line_end) == "\r\n")
            for (std::size_t at = 0; (at = input.find('\n', at)) != std::string::npos; at += 2)
                input.replace(at, 1, "\r\n");
        account_run run(input, "-50");
        ASSERT_EQ(run.outcome, run_outcome::finished);
        const std::vector<csv_row> rows = table_rows(run.account);
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[0][0], "mark");
        const std::string output = read_bytes(run.folder / "f_-50ms_offset.obs");
        // The marks at 1.1, 1.2 and 1.3 s share the epoch at 2.0 s, which makes three; the one at
        // 2.5 s is alone.
        EXPECT_EQ(check_rows_against_files(rows, input, output), 3);
        EXPECT_EQ(rows[3][status], "invalid");
        // 4.0 s less 50 ms is 3.95 s, still after the last epoch at 3.0 s.
        EXPECT_EQ(rows[6][status], "left out");
        EXPECT_EQ(rows[1][since_previous], "");
        EXPECT_EQ(rows[2][since_previous], "0.1000000");
        // From the mark at 1.3 s to the one at 2.5 s; the offset moves both and cancels out.
        EXPECT_EQ(rows[5][since_previous], "1.2000000");
        EXPECT_EQ(rows[1][time_shifted], "2024-05-07 09:05:01.0500000");
    }
}

TEST(Account, FlightRecordEventsAreListedAfterTheReplacedMarks) {
    temp_folder folder;
    write_bytes(folder / "f.obs", header() + epoch("01.0000000") + mark("01.1000000") +
                                      mark("01.2000000", '1') + epoch("02.0000000") +
                                      epoch("03.0000000"));
    write_bytes(folder / "r.csv", "time,photo\n2024/05/07 09:05:01.5,Yes\n"
                                  "2024/05/07 09:05:01.7,Yes\n2024/05/07 09:05:09.0,Yes\n");
    const std::vector<csv_row> rows = table_rows(record_run_account(folder, "f.obs", "r.csv"));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ((csv_row{rows[1][source], rows[1][status]}), (csv_row{folder / "f.obs", "replaced"}));
    EXPECT_EQ(rows[2][status], "invalid");
    EXPECT_EQ((csv_row{rows[3][source], rows[3][input_line], rows[3][status]}),
              (csv_row{folder / "r.csv", "2", "valid"}));
    // The converter's CSV is in GPS time: the time as read is the GPS time.
    EXPECT_EQ((csv_row{rows[3][time_read], rows[3][time_gps]}),
              (csv_row{"2024-05-07 09:05:01.5000000", "2024-05-07 09:05:01.5000000"}));
    EXPECT_EQ(rows[1][time_gps], "");
    EXPECT_EQ(rows[5][status], "left out");
    // The photos at 1.5 and 1.7 s share the epoch at 2.0 s. The space in the output's name belongs
    // to it.
    EXPECT_EQ(check_rows_against_files(rows, read_bytes(folder / "f.obs"),
                                       read_bytes(folder / "f_tm_replaced .obs")),
              2);
}

TEST(Account, RealFileWithSeveralMarksInOneInterval) {
    const auto real_folder = real_data_folder();
    if (real_folder.empty()) GTEST_SKIP() << "shared/realdata is absent";
    const std::string real = read_bytes((real_folder / "trimble_r8_302.14o").string());
    // Before every 25th epoch: marks 1, 2 and 3 ms apart; they all land in front of it.
    std::string input;
    int epochs = 0, marks = 0;
    for (const std::string& line : lf_lines(real)) {
        // The counter comes last in the condition, so it goes up only for lines that pass the
        // tests before it.
        if (line.starts_with("> ") && line.size() > 35 && ++epochs % 25 == 0) {
            const date_time t = parse_epoch_time(line);
            // The offsets rise, so the marks stand in the file in time order.
            for (int ms : {-40, -39, -37}) {
                input += make_event_line(t + milliseconds(ms)) + "\n";
                ++marks;
            }
        }
        // Lines from lf_lines keep their break, unlike the event lines above, which need one
        // added.
        input += line;
    }
    account_run run(input, "0");
    ASSERT_EQ(run.outcome, run_outcome::finished);
    const std::vector<csv_row> rows = table_rows(run.account);
    ASSERT_EQ(rows.size(), std::size_t(marks) + 1);
    // Each group holds three marks, so every row must say its epoch is shared.
    EXPECT_EQ(check_rows_against_files(rows, input, read_bytes(run.folder / "f_0ms_offset.obs")),
              marks);
}

TEST(Account, MrkEventsKeepTheirPhotoNumbers) {
    temp_folder folder;
    // The run writes beside the observation file, so it works on copies and leaves the examples
    // folder as it is.
    for (const char* name : {"rtk_0612.obs", "rtk_0612_Timestamp.MRK"})
        std::filesystem::copy_file(std::string(TESSIVANE_SOURCE_DIR) + "/examples/" + name,
                                   folder / name);
    const std::vector<csv_row> rows =
        table_rows(record_run_account(folder, "rtk_0612.obs", "rtk_0612_Timestamp.MRK"));
    ASSERT_EQ(rows.size(), 6u);
    // The header is row 0, so the row index is also the photo number expected, 1 to 5.
    for (std::size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ((csv_row{name_of(rows[r][source]), rows[r][photo]}),
                  (csv_row{"rtk_0612_Timestamp.MRK", std::to_string(r)}));
    // No two photos share an epoch here.
    EXPECT_EQ(check_rows_against_files(rows, read_bytes(folder / "rtk_0612.obs"),
                                       read_bytes(folder / "rtk_0612_tm_replaced .obs")),
              0);
}
