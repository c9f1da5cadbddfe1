#include "flight_record.hpp"

#include "converter.hpp"
#include "derived_paths.hpp"
#include "file_checks.hpp"
#include "line_reader.hpp"
#include "mrk_record.hpp"
#include "native_path.hpp"
#include "temporary_file.hpp"
#include "time_fields.hpp"

#include <filesystem>
#include <stdexcept>

namespace tessivane {

namespace {
constexpr std::string_view flight_record_placeholder = "please select DJI flight record file";
}

std::string_view file_suffix(std::string_view path) {
    const std::string_view name = file_name_of(path);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot);
}

date_time parse_flight_stamp(std::string_view text) {
    field_reader r{text};
    long long y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, us = 0;
    const bool fits = r.digits(4, 4, y) && r.literal('/') && r.digits(1, 2, mo) && r.literal('/') &&
                      r.digits(1, 2, d) && r.blanks() && r.digits(1, 2, h) && r.literal(':') &&
                      r.digits(1, 2, mi) && r.literal(':') && r.digits(1, 2, s) && r.literal('.') &&
                      r.fraction(us) && r.at_end();
    if (!fits) throw std::runtime_error("time stamp does not read: '" + std::string(text) + "'");
    try {
        return make_date_time(int(y), int(mo), int(d), int(h), int(mi), int(s), us);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("time stamp is no real date and time: '" + std::string(text) +
                                 "'");
    }
}

std::vector<record_event> read_flight_record_csv(const std::string& path, status_pane& pane,
                                                 std::string_view shown_as) {
    std::vector<record_event> events;
    require_regular_file(path);
    line_reader reader(path);
    const std::string shown(shown_as.empty() ? std::string_view(path) : shown_as);
    for (text_line line; reader.next(line);) {
        const auto origin = [&] {
            return shown + ", line " + std::to_string(reader.line_number());
        };
        const auto comma = line.text.find(',');
        if (comma == std::string_view::npos)
            throw std::runtime_error(origin() + ": a row needs a time stamp and a second field");
        const std::string_view second = line.text.substr(comma + 1);
        if (second.substr(0, second.find(',')) != "Yes") continue;
        try {
            events.push_back(
                {parse_flight_stamp(line.text.substr(0, comma)), reader.line_number(), {}, {}});
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(origin() + ": " + e.what());
        }
        pane.pump();
    }
    return events;
}

std::string converted_csv_path(std::string_view txt_path) {
    return std::string(txt_path.substr(0, txt_path.size() - file_suffix(txt_path).size())) + ".csv";
}

namespace {

// Whether two paths name one file: the same file where both exist, else the same absolute path
// once links and "." and ".." are resolved.
bool same_file(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code error_a, error_b;
    if (fs::equivalent(path_of(a), path_of(b), error_a)) return true;
    const fs::path full_a = fs::weakly_canonical(fs::absolute(path_of(a), error_a), error_a);
    const fs::path full_b = fs::weakly_canonical(fs::absolute(path_of(b), error_b), error_b);
    return !error_a && !error_b && full_a == full_b;
}

// Refuses a conversion whose CSV would replace a file the run reads or writes.
void refuse_csv_over_kept_files(const std::string& txt, const std::string& csv,
                                const std::vector<std::string>& kept_files) {
    static constexpr const char* roles[] = {"the observation file", "its backup", "its output"};
    for (std::size_t i = 0; i < kept_files.size(); ++i)
        if (same_file(csv, kept_files[i]))
            throw std::runtime_error("the flight record's CSV would replace " + kept_files[i] +
                                     " (" + (i < 3 ? roles[i] : "a file of the run") +
                                     "): converting " + txt + " writes " + csv);
}

std::vector<record_event> convert_and_read(status_pane& pane, std::string& dji_fr_file,
                                           const record_conversion& conversion) {
    const std::string txt = dji_fr_file;
    const std::string csv = converted_csv_path(txt);
    if (!conversion.into_temporary) refuse_csv_over_kept_files(txt, csv, conversion.kept_files);
    pane.append(" converting DJI Flight Record file, please be patient\n");
    pane.pump();
    std::optional<temporary_file> temporary;
    if (conversion.into_temporary) temporary.emplace(".csv");
    const std::string written = temporary ? temporary->path() : csv;
    // The converter runs in its own folder, so it gets absolute paths.
    run_converter(conversion.script_path, text_of(std::filesystem::absolute(path_of(txt))),
                  text_of(std::filesystem::absolute(path_of(written))), [&] { pane.pump(); });
    dji_fr_file = csv;
    pane.append(" finished converting DJI Flight Record file\n");
    pane.pump();
    pane.append(" loading DJI Flight Record file, please be patient\n");
    pane.pump();
    // The temporary file is there from the start: left empty, the converter wrote no CSV.
    std::error_code error;
    if (temporary && std::filesystem::file_size(path_of(written), error) == 0)
        throw std::runtime_error("cannot read " + csv + ": converting " + txt + " wrote no CSV");
    return read_flight_record_csv(written, pane, csv);
}

} // namespace

std::optional<std::vector<record_event>> load_flight_record(status_pane& pane,
                                                            std::string& dji_fr_file,
                                                            const record_conversion& conversion) {
    if (dji_fr_file.empty() || dji_fr_file == flight_record_placeholder) {
        pane.warn("please select DJI flight record file");
        return std::nullopt;
    }
    if (file_suffix(dji_fr_file) == ".txt") return convert_and_read(pane, dji_fr_file, conversion);
    pane.append(" loading DJI Flight Record file, please be patient\n");
    pane.pump();
    if (is_mrk_path(dji_fr_file)) {
        std::vector<record_event> events;
        for (mrk_event& e : read_mrk_file(dji_fr_file, [&] { pane.pump(); }))
            events.push_back({e.time, e.line, std::move(e.photo), {}});
        return events;
    }
    return read_flight_record_csv(dji_fr_file, pane);
}

std::string replacement_comment_text(std::string_view dji_fr_file) {
    return "event replacement: " + std::string(file_name_of(dji_fr_file));
}

std::string replaced_output_path(std::string_view log_file) {
    return beside_observation_file(log_file, "_tm_replaced ");
}

} // namespace tessivane
