/*
 * Turns the command line into one of several jobs and reports the outcome as an exit status.
 * Arguments are first gathered into one options value and checked against each other, so a bad
 * combination ends with the usage text before any input is opened. Geotagging and the matching of
 * photos with an MRK file are single calls that return at once. Otherwise each observation file
 * goes through process in turn, with a view of its own but one shared context, whose account and
 * photo report are filled only for listing and photo matching. The status returned is the highest
 * that any file produced.
 */
#include "cli_main.hpp"

#include "account_table.hpp"
#include "cli_photos.hpp"
#include "cli_view.hpp"
#include "converter.hpp"
#include "derived_paths.hpp"
#include "geotag_step.hpp"
#include "header_comment.hpp"
#include "mrk_record.hpp"
#include "offset_text.hpp"
#include "photos_after_run.hpp"
#include "process.hpp"
#include "record_time.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace tessivane {

namespace {

// Printed on err below the message of a refused command line, and on out ahead of help_text for
// --help.
constexpr const char* usage_text =
    "usage: tessivane-cli [-t MS | --offset MS] [-f FILE | --flight-record FILE]\n"
    "                     [--record-time SCALE] OBSFILE...\n"
    "       tessivane-cli --list [-t MS] [-f FILE] [--record-time SCALE] OBSFILE...\n"
    "       tessivane-cli --photos DIR [--list] [-t MS] [-f FILE] [--record-time SCALE] OBSFILE\n"
    "       tessivane-cli --photos DIR Timestamp.MRK\n"
    "       tessivane-cli --geotag POS --photos DIR [--format FORMAT] [-o FILE]\n"
    "                     [--lever-arm F,R,D] OBSFILE\n"
    "       tessivane-cli --geotag POS --photos DIR [--format FORMAT] [-o FILE] Timestamp.MRK\n"
    "       tessivane-cli --geotag POS --photos DIR --format exif -o FOLDER SOURCE\n"
    "       tessivane-cli --help | --version\n";

// Describes behaviour that is decided in code, such as csv as the default format, which
// parse_arguments fills in, and the exit statuses that run_cli returns. A change there needs the
// matching change in this text.
constexpr const char* help_text =
    "Shifts the valid time marks (epoch flag 5) of RINEX 3 observation files by an offset in\n"
    "milliseconds, puts each in front of the next epoch, drops invalid time marks, and writes\n"
    "NAME_<MS>ms_offset.obs beside each input, with a byte-exact NAME_backup.obs (NAME.rnx and\n"
    "NAME.24o get NAME_<MS>ms_offset.rnx, NAME_backup.24o and so on).\n\n"
    "  -t, --offset MS           camera delay in milliseconds (default 0)\n"
    "  -f, --flight-record FILE  take the events from a flight record (.csv, .txt converted by\n"
    "                            TXTlogToCSVtool, or a DJI RTK drone's .MRK); the output is\n"
    "                            NAME_tm_replaced .obs; exported flight logs (datetime(utc),\n"
    "                            CUSTOM.dateTime or CUSTOM.date [local] columns) are read too\n"
    "      --record-time SCALE   the flight record's times: gps, utc, utc+HH:MM or utc-HH:MM\n"
    "                            (local time at that offset); default: what the record says\n"
    "                            (UTC for exports' UTC columns, GPS for the converter's CSV)\n"
    "      --list                write nothing; print one CSV table of every time mark instead:\n"
    "                            mark, source (the file as given), input_line, status (valid,\n"
    "                            invalid, left out, replaced), time_as_read, time_in_gps (of a\n"
    "                            flight-record event), time_after_offset, the epoch it goes in\n"
    "                            front of, its output_line, seconds_since_previous valid mark,\n"
    "                            shared_epoch (yes: more than one event in front of that\n"
    "                            epoch) and the photo number of an MRK record\n"
    "      --photos DIR          write nothing; match the photos in DIR (JPEG and TIFF-based raw,\n"
    "                            by their Exif times) with the valid marks after the offset (or\n"
    "                            the flight record's events), finding the camera clock's offset\n"
    "                            from GPS time itself; print the matching as CSV (with --list,\n"
    "                            the table above gains photo_file and photo_status) and a summary\n"
    "                            on stderr; exit status 1 when a photo or a mark has no partner\n"
    "      --geotag POS          with --photos and the observation file that was positioned: pair\n"
    "                            the photos with its marks as --photos does and write a reference\n"
    "                            file for photogrammetry, each photo at its own mark's time: the\n"
    "                            row there (RTKLIB demo5's NAME_events.pos) or, from a whole\n"
    "                            trajectory (any RTKLIB .pos: degrees, d m s or ECEF, GPST or\n"
    "                            UTC), a cubic through the two epochs either side (linear where\n"
    "                            only one lies at the regular interval); a photo whose mark was\n"
    "                            not solved or lies in a gap is named and left out. Given a DJI\n"
    "                            RTK drone's Timestamp.MRK instead, the photos pair with its\n"
    "                            events by photo number and each moves from the antenna to the\n"
    "                            camera by its line's offset (mm N,E,V)\n"
    "      --lever-arm F,R,D     with --geotag and an observation file: the camera of a hot-shoe\n"
    "                            rig lies FORWARD,RIGHT,DOWN metres from the antenna in the\n"
    "                            drone's frame; turned by each photo's XMP flight attitude (DJI\n"
    "                            FlightYaw/Pitch/RollDegree), else by the course over ground of a\n"
    "                            whole trajectory or of the events either side within 3 s\n"
    "                            (faster than 1 m/s); with neither only its down part applies\n"
    "                            (level flight), the photo named where the arm has a part forward\n"
    "                            or right. Heights are ellipsoidal (WGS84) in every output\n"
    "      --format FORMAT       what --geotag writes: csv, a reference file with a header row\n"
    "                            (default; the offset applied and the height's reference last);\n"
    "                            pix4d, PIX4Dmatic's image geolocation file; metashape, a CSV for\n"
    "                            Metashape's Import Reference; odm, OpenDroneMap's geo.txt; kml,\n"
    "                            a KML file of the photo positions (name, position, mark,\n"
    "                            residual, status) for Google Earth or QGIS; exif, a geotagged\n"
    "                            copy of every JPEG photo that got a position, into the folder\n"
    "                            given with -o: the Exif GPS position (its height the ellipsoidal\n"
    "                            height of the .pos) and the accuracy, the photo's XMP position\n"
    "                            where it holds one, every other byte as it was; a TIFF-based\n"
    "                            photo (.tif, .dng, raw) and a photo that cannot be written\n"
    "                            safely are named and not copied\n"
    "  -o, --output FILE         where --geotag writes, a regular file (default or -: standard\n"
    "                            output); never one of the command's inputs. With --format exif\n"
    "                            the folder of the copies (made where there is none; never the\n"
    "                            photos folder); a file in it is replaced only by a new copy of\n"
    "                            the photo it is a copy of\n"
    "  -h, --help                show this help\n"
    "      --version             show the version\n\n"
    "Exit status: 0 all runs finished, 1 a run stopped with a warning (with --photos or\n"
    "--geotag also: a photo, mark or row without its partner, a photo without a position, or\n"
    "a photo not copied), 2 a run failed, 64 bad usage, 130/143/129 ended by\n"
    "SIGINT/SIGTERM/SIGHUP.\n";

// What parse_arguments collects in its loop and then checks as a whole. The inputs member is the
// starting point that run_cli copies for each observation file, while files keeps the order of the
// command line.
struct cli_options {
    cli_view::inputs inputs;
    std::vector<std::string> files;
    bool help = false, version = false, list = false;
    // These record that an option was present, which its value can't show: "-t 0" asks for the
    // same offset as no -t at all, yet must still be refused beside --geotag.
    bool offset_given = false, record_time_given = false;
    std::string photos_folder;
    std::optional<geotag::geotag_request> geotag;
    // Left empty when the option is absent, so that --format, --output or --lever-arm without
    // --geotag can be refused, and so that the csv default is applied only after the whole line is
    // read.
    std::optional<std::string> format, output, lever_arm;
};

// Reads "-x VALUE", "--name VALUE" and "--name=VALUE"; the value may begin with a minus sign.
std::optional<std::string> option_value(const std::vector<std::string>& args, std::size_t& i,
                                        std::string_view short_name, std::string_view long_name) {
    // The result is empty when the argument is not this option, which lets parse_arguments try one
    // option after another in an else-if chain. The index i moves only when the value is a
    // separate argument.
    const std::string& arg = args[i];
    if (arg == short_name || arg == long_name) {
        // The next argument is taken whatever it looks like, which is how "-t -250" yields "-250".
        // Only the end of the list counts as a missing value.
        if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
        // Moving i here makes the caller's loop step over the value; otherwise it would be read
        // again as a file or an option.
        return args[++i];
    }
    // This has to come before the attached form below: options without a short letter pass their
    // long name as both names, so "--photos=DIR" would match there too and lose only its first two
    // characters.
    if (arg.starts_with(std::string(long_name) + "=")) return arg.substr(long_name.size() + 1);
    // The value joined to a short option, as in "-t-250", which gives "-250". The length test
    // keeps a bare "-t" from counting as an empty value.
    if (arg.size() > 2 && arg.starts_with(short_name)) return arg.substr(2);
    return std::nullopt;
}

// A path as a message shows it: line breaks as \n and \r.
std::string shown_path(std::string_view path) {
    // A backslash already in the path is copied unchanged, so the result is meant for reading in a
    // message and can't be turned back into the path.
    std::string shown;
    for (char c : path)
        shown += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return shown;
}

// Runs drop line breaks from paths (the window's rule for typed text), so a path that holds one
// would quietly name another file.
void refuse_line_breaks(std::string_view path) {
    // Throws invalid_argument, which run_cli reports as bad usage, so the run is refused before a
    // file of another name could be opened.
    if (path.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument("path \"" + shown_path(path) +
                                    "\" holds a line break; runs drop line breaks from paths, so "
                                    "it would name another file");
}

// Tells whether parse_offset_ms accepts the text, with its runtime_error taken as the answer no;
// any other exception passes through. It serves only to choose the message when no observation
// file is given.
bool offset_reads(const std::string& text) {
    try {
        parse_offset_ms(text);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// --geotag pairs the photos through the marks of the positioned observation file.
void check_geotag_options(const cli_options& options) {
    // When several of these were given, the message names just the first in the order -t, -f,
    // --record-time.
    if (options.offset_given || options.inputs.flight_record_mode || options.record_time_given)
        throw std::invalid_argument(
            std::string(options.offset_given                ? "-t"
                        : options.inputs.flight_record_mode ? "-f"
                                                            : "--record-time") +
            " does not go with --geotag: the positioned observation file already holds the "
            "moved marks");
    if (options.list) throw std::invalid_argument("--list does not go with --geotag");
    if (options.photos_folder.empty()) throw std::invalid_argument("--geotag needs --photos DIR");
    // Catches the two files given in each other's place. It comes before the test for a missing
    // OBSFILE so that "--geotag NAME.obs" alone is told about the wrong kind of file first.
    if (names_observation_file(options.geotag->positions))
        throw std::invalid_argument("--geotag takes the positioning result (RTKLIB's "
                                    "NAME_events.pos), not the observation file " +
                                    options.geotag->positions);
    // From here on files holds at least one entry, which the calls to files.front() below and in
    // parse_arguments depend on.
    if (options.files.empty())
        throw std::invalid_argument(
            "--geotag needs the observation file that was positioned (OBSFILE): its time marks "
            "pair the photos with the rows of " +
            options.geotag->positions +
            ", which leaves out every mark RTKLIB did not solve; or the DJI Timestamp.MRK whose "
            "events it holds");
    if (options.files.size() > 1)
        throw std::invalid_argument("--geotag takes one observation file or MRK file");
    // The arm is refused by the kind of source file; its text is not parsed until these checks
    // have passed.
    if (options.lever_arm && is_mrk_path(options.files.front()))
        throw std::invalid_argument(geotag::lever_arm_with_mrk_text);
    // The same default is applied again when the request is filled in parse_arguments, so the two
    // must stay equal or the format checked would not be the format used.
    const std::string format = options.format.value_or("csv");
    if (!geotag::is_geotag_format(format))
        throw std::invalid_argument(geotag::format_choice_text(format));
    // The exif format writes a folder of copies, so standard output can't take it: an absent -o,
    // "-" and an empty name are all refused.
    if (format == "exif" && (!options.output || *options.output == "-" || options.output->empty()))
        throw std::invalid_argument(geotag::copy_folder_needed_text);
    refuse_line_breaks(options.files.front());
}

// Works in two passes: the loop stores what each argument says, then the checks look at
// combinations, so options may come in any order and after the files. An option given twice keeps
// its last value. Problems found here are thrown as invalid_argument, the one type that run_cli
// turns into the usage message.
cli_options parse_arguments(const std::vector<std::string>& args) {
    cli_options options;
    // Set by "--", after which every argument is a file, so that a name beginning with a minus
    // sign can be given.
    bool only_files = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is stored as a file name and is not treated as an unknown option.
        if (only_files || arg == "-" || !arg.starts_with("-")) {
            options.files.push_back(arg);
        } else if (arg == "--") {
            only_files = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (auto offset = option_value(args, i, "-t", "--offset")) {
            options.inputs.offset_text = *offset;
            options.offset_given = true;
        } else if (auto folder = option_value(args, i, "--photos", "--photos")) {
            options.photos_folder = *folder;
        } else if (auto positions = option_value(args, i, "--geotag", "--geotag")) {
            // Only the positions path is known for sure at this point. The other fields are filled
            // after the loop, once all options have been read.
            options.geotag = geotag::geotag_request{};
            options.geotag->positions = *positions;
        } else if (auto format = option_value(args, i, "--format", "--format")) {
            options.format = *format;
        } else if (auto arm = option_value(args, i, "--lever-arm", "--lever-arm")) {
            options.lever_arm = *arm;
        } else if (auto output = option_value(args, i, "-o", "--output")) {
            options.output = *output;
        } else if (auto scale = option_value(args, i, "--record-time", "--record-time")) {
            // The scale is parsed here only to reject a bad one early; the text itself is what
            // gets stored. The runtime_error is rethrown as invalid_argument because run_cli
            // catches nothing else around parse_arguments.
            try {
                parse_record_time(*scale);
            } catch (const std::runtime_error& e) {
                throw std::invalid_argument(e.what());
            }
            options.inputs.record_time_text = *scale;
            options.record_time_given = true;
        } else if (auto record = option_value(args, i, "-f", "--flight-record")) {
            options.inputs.flight_record_path = *record;
            options.inputs.flight_record_mode = true;
        } else {
            // Reached only when no option above claimed the argument, so a new option needs its
            // branch before this one.
            throw std::invalid_argument("unknown option " + arg);
        }
    }
    // Help and version answer whatever else is given.
    if (options.help || options.version) return options;
    // A geotag request is complete at the end of this block and returns, so the checks further
    // down apply only to runs without --geotag.
    if (options.geotag) {
        check_geotag_options(options);
        options.geotag->photos_folder = options.photos_folder;
        options.geotag->observation = options.files.front();
        options.geotag->format = options.format.value_or("csv");
        // An absent -o becomes an empty string, which the help text counts as standard output. For
        // exif this can't happen, since check_geotag_options has already insisted on a folder.
        options.geotag->output = options.output.value_or("");
        if (options.lever_arm) options.geotag->arm = geotag::parse_lever_arm(*options.lever_arm);
        return options;
    }
    if (options.format || options.output)
        throw std::invalid_argument("--format and --output go with --geotag");
    if (options.lever_arm) throw std::invalid_argument("--lever-arm goes with --geotag");
    // An MRK file in place of the observation file: its exposures pair with the photos as
    // --geotag pairs them, with nothing to shift, replace or list.
    if (!options.photos_folder.empty() && options.files.size() == 1 &&
        is_mrk_path(options.files.front())) {
        // Picks the first conflicting option to name in the message, or null when there is none.
        // With more than one file this block is skipped, and the later test for a single
        // observation file refuses the command instead.
        const char* other = options.offset_given                ? "-t"
                            : options.list                      ? "--list"
                            : options.inputs.flight_record_mode ? "-f"
                            : options.record_time_given         ? "--record-time"
                                                                : nullptr;
        if (other)
            throw std::invalid_argument(std::string(other) +
                                        " does not go with an MRK file given to --photos: its "
                                        "exposures pair with the photos as they are");
    }
    if (options.record_time_given && !options.inputs.flight_record_mode)
        throw std::invalid_argument("--record-time gives the time scale of a flight record: it "
                                    "goes with -f FILE");
    // Looks at the flight record given with -f, whereas the block above looks at an MRK file given
    // in place of the observation file.
    if (options.record_time_given && is_mrk_path(options.inputs.flight_record_path))
        throw std::invalid_argument("--record-time does not go with an MRK record: its times are "
                                    "GPS time");
    // Separates a forgotten file from a forgotten number. In "-t flight.obs" the name is taken as
    // the offset, so files is empty and the offset does not read, and the message then points at
    // -t.
    if (options.files.empty()) {
        if (options.offset_given && !offset_reads(options.inputs.offset_text))
            throw std::invalid_argument("the offset '" + options.inputs.offset_text +
                                        "' does not read as milliseconds (is the number after "
                                        "-t missing?), and no observation file is given");
        throw std::invalid_argument("no observation file given");
    }
    if (!options.photos_folder.empty() && options.files.size() > 1)
        throw std::invalid_argument("--photos takes one observation file");
    for (const std::string& file : options.files)
        refuse_line_breaks(file);
    // The record's path is checked only in flight-record mode, because without -f it was never set
    // from the command line.
    if (options.inputs.flight_record_mode) refuse_line_breaks(options.inputs.flight_record_path);
    return options;
}

} // namespace

// Returns the exit status and reports the exceptions it expects as text on err. Of the outputs,
// out carries reports and tables and err carries messages, so a table can be redirected on its
// own.
int run_cli(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
            bool redraw_in_place) {
    cli_options options;
    try {
        options = parse_arguments(args);
    } catch (const std::invalid_argument& e) {
        std::fprintf(err, "tessivane-cli: %s\n%s", e.what(), usage_text);
        return cli_usage;
    }
    // Tested before --version, so help wins when both are given. It was asked for and therefore
    // goes to out with a finished status, unlike the usage text after an error.
    if (options.help) {
        std::fprintf(out, "%s\n%s", usage_text, help_text);
        return cli_finished;
    }
    if (options.version) {
        std::fprintf(out, "tessivane-cli %s\n", TESSIVANE_VERSION);
        return cli_finished;
    }

    if (options.geotag) {
        // Parsing has finished, so an exception here is a failed run and not bad usage: the
        // message comes without the usage text and the status is cli_failed.
        try {
            return run_geotag(*options.geotag, run_context{program_folder(), local_time_now}, out,
                              err);
        } catch (const std::exception& e) {
            std::fprintf(err, "error: %s\n", e.what());
            return cli_failed;
        }
    }

    // Taking files.front() relies on parse_arguments having refused an empty file list for every
    // command that gets this far.
    if (!options.photos_folder.empty() && is_mrk_path(options.files.front())) {
        try {
            return print_mrk_photo_matching(options.files.front(), options.photos_folder, out, err);
        } catch (const std::exception& e) {
            std::fprintf(err, "error: %s\n", e.what());
            return cli_failed;
        }
    }

    // The context is given pointers to account and photos below, so all three are declared outside
    // the loop and stay at the same addresses for every file.
    run_context context{program_folder(), local_time_now};
    mark_account account;
    geotag::photo_report photos;
    const bool with_photos = !options.photos_folder.empty();
    if (options.list || with_photos) {
        // Listing and matching write no files; the run records its time marks in account instead,
        // from which the table or the matching is printed afterwards.
        context.write_files = false;
        context.account = &account;
    }
    if (with_photos) {
        // Receives the folder and the address of photos, the report that print_photo_matching
        // reads once process has returned.
        context.photos = std::make_shared<geotag::photos_after_run>(options.photos_folder, &photos);
    }
    int status = cli_finished;
    // With several files each report begins with a line naming its file, as head and tail do,
    // and every warning and error names its file; --list prints one table for all.
    const bool several = options.files.size() > 1;
    // Printed once, before the loop, so that several files make one table under one header. With
    // --photos the header is left to print_photo_matching, which is told whether --list was given.
    if (options.list && !with_photos) std::fprintf(out, "%s\n", account_table_header);
    for (const std::string& file : options.files) {
        // A fresh copy for each file, so every run starts from the same offset and flight record
        // and differs only in its observation path.
        cli_view::inputs inputs = options.inputs;
        inputs.observation_path = file;
        // Addresses are compared, not names, so in "a.obs a.obs" only the first report goes
        // without the blank line before it. This works because the loop variable is a reference
        // into files.
        if (several && !options.list)
            std::fprintf(out, "%s==> %s <==\n", &file == &options.files.front() ? "" : "\n",
                         file.c_str());
        const std::string label = several ? file + ": " : "";
        // With --list or --photos the table is the report: the pane is not shown.
        cli_view view(inputs, options.list || with_photos ? nullptr : out, err, redraw_in_place,
                      label);
        // The view is created outside the try block so that the handler can finish it too. A
        // failure is kept to its own file, and the loop goes on to the next.
        int file_status = cli_finished;
        try {
            // A run stopped by a warning prints no rows and no matching. Photos are tested before
            // --list because with both given the matching prints the combined table itself.
            if (process(view, context) == run_outcome::stopped_by_warning)
                file_status = cli_warning;
            else if (with_photos)
                file_status = print_photo_matching(photos, account, options.list, out, err);
            else if (options.list)
                write_account_rows(account, out);
            view.finish();
        } catch (const std::exception& e) {
            // The view is finished before the error is printed, in the same order as on the path
            // without an exception, where nothing follows it but the flush.
            view.finish();
            std::fprintf(err, "error: %s%s\n", label.c_str(), e.what());
            file_status = cli_failed;
        }
        // Pushes this file's report out before the next file starts, so that buffered output does
        // not trail behind later messages on err.
        std::fflush(out);
        // Relies on the statuses rising with severity, as the help text lists them: files ending
        // in 0, 2 and 1 give 2, and a later success can't hide an earlier failure.
        status = std::max(status, file_status);
    }
    return status;
}

} // namespace tessivane
