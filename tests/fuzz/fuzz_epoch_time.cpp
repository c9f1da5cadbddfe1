// The epoch time text: whatever a line holds, reading, writing, shifting, building and comparing
// either fail with std::runtime_error or agree with each other.

#include "epoch_time.hpp"
#include "fuzz_check.hpp"
#include "time_marks.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <stdexcept>

using namespace tessivane;
using namespace tessivane::fuzzing;
using namespace std::chrono;

namespace {

// What the four-decimal epoch text keeps of a time.
date_time to_tenth_ms(date_time t) {
    return floor<duration<long long, std::ratio<1, 10000>>>(t);
}

void check_line(const std::string& line, long long offset_ms) {
    date_time t;
    try {
        t = parse_epoch_time(line);
    } catch (const std::runtime_error&) {
        return;
    }
    // Written and read again: the same time to the tenth of a millisecond.
    const std::string text = format_epoch_time(t);
    require(text.size() == 24, "written time text is not 24 characters: '" + text + "'");
    require(parse_epoch_time("> " + text) == to_tenth_ms(t), "write and read differ: " + line);
    // Built as an event line: 35 characters, a valid mark, the same time as far as it reads.
    const std::string event = make_event_line(t);
    require(event.size() == 35, "event line is not 35 characters: '" + event + "'");
    require(classify_line(event) == line_class::valid_mark,
            "built line is no valid mark: " + event);
    require(parse_epoch_time(event) == to_tenth_ms(t),
            "built event line reads another time: " + event);
    // Shifted: only the time text changes, by the offset.
    try {
        const std::string shifted = shift_event_line(line, offset_ms);
        require(shifted.substr(0, 2) == line.substr(0, 2), "shift changed the first columns");
        require(line.size() < 26 || shifted.substr(26) == line.substr(26),
                "shift changed the columns after the time");
        require(parse_epoch_time(shifted) == to_tenth_ms(t + milliseconds{offset_ms}),
                "shifted time is not the time plus the offset: " + line);
    } catch (const std::runtime_error&) {
        // only a time outside the years 1 to 9999 may fail here
        require(t + milliseconds{offset_ms} < sys_days{year{1} / 1 / 1} ||
                    t + milliseconds{offset_ms} >= sys_days{year{10000} / 1 / 1},
                "shift failed on a time in range: " + line);
    }
    // Compared: an epoch is never later than an event at its own time or after it.
    const epoch_key key = epoch_key_of(line);
    require(!is_later_epoch(line, key), "an epoch is later than itself: " + line);
    require(!is_later_epoch(event, key), "an event line is taken as an epoch");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Offsets as the offset text allows them: at most 15 whole digits.
    const long long offset_ms =
        input.ConsumeIntegralInRange<long long>(-999999999999999LL, 999999999999999LL);
    const int fields[] = {
        input.ConsumeIntegralInRange(-1, 10001), input.ConsumeIntegralInRange(-1, 14),
        input.ConsumeIntegralInRange(-1, 32),    input.ConsumeIntegralInRange(-1, 25),
        input.ConsumeIntegralInRange(-1, 61),    input.ConsumeIntegralInRange(-1, 61)};
    const long long microseconds = input.ConsumeIntegralInRange<long long>(-1, 1000000);
    const std::string line = input.ConsumeRemainingBytesAsString();
    check_line(line, offset_ms);
    try {
        const date_time t = make_date_time(fields[0], fields[1], fields[2], fields[3], fields[4],
                                           fields[5], microseconds);
        const std::string event = make_event_line(t);
        require(parse_epoch_time(event) == to_tenth_ms(t),
                "built time does not read back: " + event);
        check_line(event, offset_ms);
    } catch (const std::runtime_error&) {
        require(fields[0] < 1 || fields[0] > 9999 || fields[1] < 1 || fields[1] > 12 ||
                    fields[2] < 1 || fields[2] > 28 || fields[3] < 0 || fields[3] > 23 ||
                    fields[4] < 0 || fields[4] > 59 || fields[5] < 0 || fields[5] > 59 ||
                    microseconds < 0 || microseconds > 999999,
                "a real date and time was refused");
    }
    return 0;
}
