// Reading a flight-record CSV: any file either fails with a description that names the file (and
// the line, in the converter's dialect), or, in the converter's dialect, gives one event per "Yes"
// row, at its row's time stamp, whose event line reads back as that time; an export's dialect is
// taken only where the header row names every column of it, and there every event names a line
// of the file after the header, the events' lines rise, and a log service's export times each
// event from one tie row.

#include "event_sources.hpp"
#include "flight_record.hpp"
#include "fuzz_check.hpp"
#include "test_support.hpp"

#include <filesystem>

using namespace tessivane;
using namespace tessivane::fuzzing;
using namespace tessivane::testing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const temp_folder folder;
    const std::string path = folder / "record.csv";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    write_bytes(path, bytes);
    int pumps = 0;
    flight_record_csv record;
    try {
        record = read_flight_record_csv(path, [&] { ++pumps; });
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        require(what.starts_with(path + ", line ") || what.starts_with(path + ": "),
                "a failure that names no file: " + what);
        return 0;
    }
    const std::vector<record_event>& events = record.events;
    if (record.dialect != flight_log_dialect::converter) {
        const std::vector<std::string> lines_read = lf_lines(bytes);
        bool named = false;
        for (std::size_t i = 0; i < lines_read.size() && i < 2 && !named; ++i) {
            std::string header = lines_read[i];
            while (header.ends_with('\n') || header.ends_with('\r'))
                header.pop_back();
            for (const flight_log_columns& columns : flight_log_dialects_named(header))
                named = named || columns.dialect == record.dialect;
        }
        require(named, "an export's dialect whose columns the header row does not all name");
        require(record.timing.has_value() == (record.dialect == flight_log_dialect::log_export),
                "a log service's export without its tie, or another with one");
        require(!record.timing || record.timing->since_tie.size() == events.size(),
                "not one time since the tie for each event");
        const std::size_t lines = lines_read.size();
        for (std::size_t i = 0; i < events.size(); ++i) {
            require(events[i].line >= 2 && events[i].line <= lines, "an event on no data line");
            require(i == 0 || events[i].line > events[i - 1].line, "events out of line order");
            require(events[i].time == events[i].read_time, "a time changed while reading");
        }
        return 0;
    }
    std::size_t yes_rows = 0;
    for (std::string line : lf_lines(bytes)) {
        if (line.ends_with('\n')) line.pop_back();
        const auto comma = line.find(',');
        if (comma == std::string::npos) continue;
        const std::string second = line.substr(comma + 1);
        if (second.substr(0, second.find(',')) != "Yes") continue;
        const std::string stamp = line.substr(0, comma);
        require(yes_rows < events.size(), "fewer events than Yes rows");
        const date_time stamped = parse_flight_stamp(stamp);
        require(events[yes_rows].time == stamped,
                "an event has another time than its row: " + stamp);
        // The event line's time text keeps four decimals.
        const date_time expected =
            std::chrono::floor<std::chrono::duration<long long, std::ratio<1, 10000>>>(stamped);
        require(parse_epoch_time(record_event_line(events[yes_rows])) == expected,
                "an event line reads another time than its row: " + stamp);
        ++yes_rows;
    }
    require(yes_rows == events.size(), "more events than Yes rows");
    require(std::size_t(pumps) == events.size(), "not one pump per event");
    return 0;
}
