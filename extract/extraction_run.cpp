#include "extract/extraction_run.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include "extract/column_names_reader.h"
#include "extract/condition_list.h"
#include "extract/file_error.h"
#include "extract/line_reader.h"
#include "extract/block_pipeline.h"
#include "extract/output_file.h"
#include "extract/platform/platform_files.h"

namespace tovrik {

namespace {

constexpr char kSeparator = platform::kPathSeparator;
constexpr std::uint64_t kProgressStep = std::uint64_t{8} << 20;

// The CSV a run reads: a file by its path, or a stream already open.
struct CsvSource {
    std::string path;  // the file's path; for a stream, its name in status texts
    int fd = -1;       // >= 0: the stream
};

bool is_csv_itself(const std::string& outPath, const CsvSource& csv) {
    // Another spelling of the same file, or a link to it.
    if (csv.fd < 0) return outPath == csv.path || platform::same_file(outPath, csv.path);
    // Standard input redirected from the very file the output would replace.
    return platform::same_file(csv.fd, outPath);
}

// The list file's name with ".csv" for ".lst", or "$.csv" when that is the CSV.
std::string output_path(const std::string& lstPath, const CsvSource& csv) {
    if (!has_list_extension(lstPath)) throw FileError({.kind = RunMessage::Kind::NotAListFile, .path = lstPath});
    std::string stem = lstPath.substr(0, lstPath.size() - 4);
    std::string outPath = stem + ".csv";
    if (!is_csv_itself(outPath, csv)) return outPath;
    outPath = stem + "$.csv";
    if (is_csv_itself(outPath, csv))
        throw FileError({.kind = RunMessage::Kind::OutputIsTheCsv, .path = outPath});
    return outPath;
}

// Why a run failed for a list file, from the exception being handled (call it
// only in a catch block); a FileError names the file itself.
RunMessage failure_message(const std::string& lstPath) {
    const auto cannot_process = [&](ErrorCause cause) {
        return RunMessage{.kind = RunMessage::Kind::CannotProcess, .path = lstPath, .cause = std::move(cause)};
    };
    try {
        throw;
    } catch (const FileError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return cannot_process(ErrorCause::out_of_memory());
    } catch (const std::system_error& e) {
        // Not expected (a worker that cannot start leaves its work to others); still, it is told.
        // Its code is an errno value, or when it comes from the system, the system's own.
        const int code = e.code().value();
        if (e.code().category() == std::generic_category()) return cannot_process(ErrorCause::errno_value(code));
        if (e.code().category() == std::system_category())
            return cannot_process(ErrorCause::system(static_cast<unsigned long>(code)));
        return cannot_process(ErrorCause::other(e.what()));
    } catch (const std::exception& e) {
        // Nothing else is expected; still, the user learns which list file it was.
        return cannot_process(ErrorCause::other(e.what()));
    }
}

// Unwinds a pass the observer asked to stop, its output file with it.
struct RunStopped {};

struct PassResult {
    std::int64_t count = 0;
    int unconverted = 0;  // conditions the CSV's encoding cannot write
};

// One pass over the CSV for one condition table; returns the count of lines written.
PassResult extract_to(const CsvSource& source, const std::string& outPath, const std::string& lstPath,
                      ConditionTable& table, const RunInputs& inputs, RunObserver& observer,
                      const RunTuning& tuning) {
    const std::string& csvPath = source.path;
    std::optional<LineReader> reader;
    if (source.fd >= 0) reader.emplace(source.fd, csvPath, tuning.blockSize);
    else reader.emplace(csvPath, tuning.blockSize);
    LineReader& csv = *reader;
    OutputFile out(outPath);

    std::uint64_t nextProgress = 0;
    auto report_progress = [&] {
        if (observer.stop_requested()) throw RunStopped{};
        if (csv.bytes_consumed() < nextProgress) return;
        observer.progress(RunProgress{lstPath, csv.bytes_consumed(), csv.file_size()});
        nextProgress = csv.bytes_consumed() + kProgressStep;
    };
    report_progress();

    // The conditions are matched in the CSV's encoding; a UTF-8 CSV's
    // byte-order mark is no part of its first line, and its outputs start
    // with one too. The CSV is looked at past an ASCII start only where the
    // encoding can change what is selected; a stream that tells nothing
    // within what is held of it takes the list file's encoding.
    PassResult result;
    const DetectedEncoding detected = csv.tell_encoding(!inputs.encoding && !reads_alike_in_both(table));
    const Encoding encoding = inputs.encoding.value_or(detected.told ? detected.encoding : table.encoding);
    if (detected.byteOrderMark && encoding == Encoding::Utf8) {
        csv.skip_start(kUtf8Bom.size());
        out.write(kUtf8Bom);
    }
    result.unconverted = convert_conditions(table, encoding);

    ColumnSelection columns = inputs.columns;
    std::string_view line;
    reading(csvPath, [&] {
        // The names come from the line this pass reads: a stream is read once.
        if (inputs.columnsFromFirstLine)
            columns = named_columns(csv.peek_line(line) ? column_names_of_line(line).size() : 0);
        if (inputs.headerOption && csv.next_line(line)) {
            std::string header;
            header.reserve(line.size() + 2);  // no second copy to add the line end
            append_projection(line, columns, header);
            out.write(header += "\r\n");
        }
    });
    result.count =
        reading(csvPath, [&] { return select_and_project(csv, table, columns, out, report_progress, tuning); });
    out.commit();
    return result;
}

}  // namespace

std::string join_path(const std::string& folder, const std::string& name) {
    if (name == ".") return folder;
    if (!folder.empty() && folder.back() == kSeparator) return folder + name;
    return folder + kSeparator + name;
}

bool has_list_extension(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return ext == ".lst";
}

RunOutcome run_extraction(const RunInputs& inputs, RunObserver& observer, const RunTuning& tuning) {
    int Lst_Cnt = 0;
    // The table is large; it lives for the run and is filled anew for each list file.
    auto table = std::make_unique<ConditionTable>();
    const CsvSource csv = inputs.csvFd >= 0 ? CsvSource{inputs.csvFileName, inputs.csvFd}
                                            : CsvSource{join_path(inputs.csvFolder, inputs.csvFileName), -1};
    if (csv.fd >= 0 && std::count_if(inputs.listEntries.begin(), inputs.listEntries.end(),
                                     [](const ListEntry& e) { return e.chosen; }) > 1) {
        observer.report({.kind = RunMessage::Kind::StreamTakesOneList, .path = csv.path});
        return RunOutcome::Failed;
    }
    for (const ListEntry& entry : inputs.listEntries) {
        if (!entry.chosen) continue;
        if (observer.stop_requested()) return RunOutcome::Stopped;
        ++Lst_Cnt;
        std::string lstPath = join_path(inputs.listFolder, entry.name);
        if (csv.fd < 0 && inputs.csvFileName.empty()) {
            observer.report({.kind = RunMessage::Kind::NoCsvChosen});
            return RunOutcome::Failed;
        }
        try {
            std::string outPath = output_path(lstPath, csv);
            reading(lstPath, [&] { read_condition_list(lstPath, *table, inputs.encoding); });
            const PassResult pass = extract_to(csv, outPath, lstPath, *table, inputs, observer, tuning);
            const std::int64_t Out_Cnt = pass.count;
            observer.report({.kind = RunMessage::Kind::Written,
                             .path = outPath,
                             .count = Out_Cnt,
                             .unconverted = pass.unconverted,
                             .rowsNotUsed = table->rowsNotUsed,
                             .conditionsNotUsed = table->conditionsNotUsed});
        } catch (const RunStopped&) {
            return RunOutcome::Stopped;
        } catch (const std::exception&) {
            observer.report(failure_message(lstPath));
            return RunOutcome::Failed;
        }
    }
    if (Lst_Cnt == 0) {
        observer.report({.kind = RunMessage::Kind::NoListChosen});
        return RunOutcome::Failed;
    }
    return RunOutcome::Done;
}

}  // namespace tovrik
