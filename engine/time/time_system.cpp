#include "time_system.hpp"

#include "line_reader.hpp"
#include "text_util.hpp"

#include <stdexcept>

namespace tessivane {

namespace {
constexpr std::size_t label_column = 60;
constexpr std::size_t system_column = 48;
constexpr std::size_t system_width = 3;
constexpr std::size_t satellite_system_column = 40;

// The time system that a blank field in TIME OF FIRST OBS stands for: that of the file's
// satellite system, as the RINEX header rules say; GPS for GPS, mixed and any other files.
std::string default_time_system(char satellite_system) {
    switch (satellite_system) {
    case 'R': return "GLO";
    case 'E': return "GAL";
    case 'C': return "BDT";
    case 'J': return "QZS";
    case 'I': return "IRN";
    default: return "GPS";
    }
}
} // namespace

std::string observation_time_system(const std::string& path) {
    line_reader reader(path);
    char satellite_system = 'G';
    for (text_line line; reader.next(line);) {
        // A header without its end line ends at the first epoch.
        if (line.text.starts_with(">")) break;
        const std::string_view label = substr(line.text, label_column);
        if (label.starts_with("END OF HEADER")) break;
        if (label.starts_with("RINEX VERSION / TYPE") && line.text.size() > satellite_system_column)
            satellite_system = line.text[satellite_system_column];
        if (!label.starts_with("TIME OF FIRST OBS")) continue;
        std::string_view system = substr(line.text, system_column, system_width);
        while (!system.empty() && system.front() == ' ')
            system.remove_prefix(1);
        while (!system.empty() && system.back() == ' ')
            system.remove_suffix(1);
        return system.empty() ? default_time_system(satellite_system) : std::string(system);
    }
    return default_time_system(satellite_system);
}

void require_gps_time(const std::string& path) {
    const std::string system = observation_time_system(path);
    if (system != "GPS")
        throw std::runtime_error("time systems differ: " + path + " is in " + system +
                                 " time, the MRK photo times are in GPS time");
}

} // namespace tessivane
