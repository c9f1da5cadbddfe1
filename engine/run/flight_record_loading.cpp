#include "flight_record_loading.hpp"

#include "converter.hpp"
#include "derived_paths.hpp"
#include "event_range.hpp"
#include "flight_record.hpp"
#include "mrk_record.hpp"
#include "native_path.hpp"
#include "temporary_file.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tessivane {

namespace {

constexpr std::string_view flight_record_placeholder = "please select DJI flight record file";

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

// Why a converter run failed, for the run's failure line.
std::string conversion_failure(const std::string& txt, const converter_result& result) {
    std::string reason = result.last_error_line;
    if (reason.empty()) {
        if (!result.found)
            reason = std::string(converter_names[0]) + " could not be started";
        else if (!result.exited_normally)
            reason = "the converter was stopped";
        else if (result.exit_status != 0)
            reason = "the converter ended with exit status " + std::to_string(result.exit_status);
        else
            reason = "the converter wrote no CSV";
    }
    return "converting " + txt + " failed: " + reason;
}

// Whether anything at all, a dangling link included, has the path's name.
bool name_is_taken(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path_of(path), error).type() !=
           std::filesystem::file_type::not_found;
}

// Whether two regular files hold the same bytes.
bool same_bytes(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code error_a, error_b;
    if (!fs::is_regular_file(path_of(a), error_a) || !fs::is_regular_file(path_of(b), error_b) ||
        fs::file_size(path_of(a), error_a) != fs::file_size(path_of(b), error_b) || error_a ||
        error_b)
        return false;
    std::ifstream in_a(path_of(a), std::ios::binary), in_b(path_of(b), std::ios::binary);
    std::vector<char> block_a(1 << 16), block_b(1 << 16);
    while (in_a && in_b) {
        in_a.read(block_a.data(), std::streamsize(block_a.size()));
        in_b.read(block_b.data(), std::streamsize(block_b.size()));
        if (in_a.gcount() != in_b.gcount() ||
            !std::equal(block_a.begin(), block_a.begin() + in_a.gcount(), block_b.begin()))
            return false;
    }
    return in_a.eof() && in_b.eof();
}

// Where a conversion made into a temporary file is kept when a file that this run did not write
// already has the CSV's name: that file itself where it holds the same bytes, else the first of
// NAME_converted.csv, NAME_converted_2.csv, ... that is free (the copy made there) or holds the
// same bytes. None of them is ever replaced, nor any file of the run.
std::string keep_conversion_beside(const std::string& converted, const std::string& csv,
                                   const std::vector<std::string>& kept_files) {
    if (same_bytes(converted, csv)) return csv;
    const std::string stem = csv.substr(0, csv.size() - file_suffix(csv).size()) + "_converted";
    for (int n = 1; n <= 99; ++n) {
        std::string name = stem;
        if (n > 1) name += '_' + std::to_string(n);
        name += ".csv";
        if (std::any_of(kept_files.begin(), kept_files.end(),
                        [&](const std::string& kept) { return same_file(name, kept); }))
            continue;
        if (name_is_taken(name)) {
            if (same_bytes(converted, name)) return name;
            continue;
        }
        // An exclusive create: a file that appears meanwhile is not replaced either.
        std::error_code error;
        if (std::filesystem::copy_file(path_of(converted), path_of(name),
                                       std::filesystem::copy_options::none, error))
            return name;
        if (error == std::errc::file_exists) continue;
        std::filesystem::remove(path_of(name), error);
        throw std::runtime_error("cannot write " + name + ": " + error.message());
    }
    throw std::runtime_error("no free name for the flight record's CSV beside " + csv);
}

flight_record_csv convert_and_read(status_pane& pane, std::string& dji_fr_file,
                                   const record_conversion& conversion) {
    const std::string txt = dji_fr_file;
    const std::string csv = converted_csv_path(txt);
    if (!conversion.into_temporary) refuse_csv_over_kept_files(txt, csv, conversion.kept_files);
    pane.append(" converting DJI Flight Record file, please be patient\n");
    pane.pump();
    // A file of that name that this run did not write is never replaced: the conversion goes to
    // a temporary file first.
    const bool csv_taken = !conversion.into_temporary && name_is_taken(csv);
    std::optional<temporary_file> temporary;
    if (conversion.into_temporary || csv_taken) temporary.emplace(".csv");
    const std::string written = temporary ? temporary->path() : csv;
    // The converter runs in its own folder, so it gets absolute paths.
    const converter_result result =
        run_converter(conversion.script_path, text_of(std::filesystem::absolute(path_of(txt))),
                      text_of(std::filesystem::absolute(path_of(written))), [&] { pane.pump(); });
    // The temporary file is there from the start: left empty, the converter wrote no CSV.
    std::error_code error;
    const bool wrote_csv = temporary ? std::filesystem::file_size(path_of(written), error) > 0
                                     : std::filesystem::exists(path_of(written), error);
    if (!result.succeeded() || !wrote_csv)
        throw std::runtime_error(conversion_failure(txt, result));
    dji_fr_file = csv_taken ? keep_conversion_beside(written, csv, conversion.kept_files) : csv;
    pane.append(" finished converting DJI Flight Record file\n");
    if (dji_fr_file != csv) {
        std::string kept = " ";
        kept += file_name_of(csv);
        kept += " is kept as it is: the converted record is ";
        kept += file_name_of(dji_fr_file);
        pane.append(kept + "\n");
    }
    pane.pump();
    pane.append(" loading DJI Flight Record file, please be patient\n");
    pane.pump();
    return read_flight_record_csv(
        conversion.into_temporary ? written : dji_fr_file, [&] { pane.pump(); }, dji_fr_file);
}

} // namespace

std::optional<loaded_record> load_flight_record(status_pane& pane, std::string& dji_fr_file,
                                                const record_conversion& conversion,
                                                const std::optional<record_time>& chosen_time) {
    if (dji_fr_file.empty() || dji_fr_file == flight_record_placeholder) {
        pane.warn("please select DJI flight record file");
        return std::nullopt;
    }
    flight_record_csv record;
    if (file_suffix(dji_fr_file) == ".txt") {
        record = convert_and_read(pane, dji_fr_file, conversion);
    } else {
        pane.append(" loading DJI Flight Record file, please be patient\n");
        pane.pump();
        if (is_mrk_path(dji_fr_file)) {
            for (mrk_event& e : read_mrk_file(dji_fr_file, [&] { pane.pump(); })) {
                record_event event;
                event.time = event.read_time = e.time;
                event.line = e.line;
                event.photo = std::move(e.photo);
                record.events.push_back(std::move(event));
            }
            // An MRK file's times are GPS time: no other record time applies.
            if (const auto warning =
                    backwards_warning("the MRK file's events", record.events, dji_fr_file)) {
                pane.warn(*warning);
                return std::nullopt;
            }
            return loaded_record{std::move(record.events), {}};
        }
        record = read_flight_record_csv(dji_fr_file, [&] { pane.pump(); });
    }
    // A CSV without photo events (the converter's of a log without photos, a header of no known
    // layout alone) is a record all the same: like an observation file without marks it stops the
    // run with a warning, before anything is written.
    if (record.events.empty()) {
        pane.warn("no photo events found in flight record");
        return std::nullopt;
    }
    for (const std::string& note : record.notes)
        pane.append(" flight record: " + note + "\n");
    const record_time used = apply_record_time(record, chosen_time, dji_fr_file);
    if (const auto warning =
            backwards_warning("the flight record's events", record.events, dji_fr_file)) {
        pane.warn(*warning);
        return std::nullopt;
    }
    return loaded_record{std::move(record.events), used};
}

} // namespace tessivane
