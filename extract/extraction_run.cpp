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
#include "extract/pass_outputs.h"
#include "extract/row_count_report.h"
#include "extract/platform/open_files_limit.h"
#include "extract/platform/platform_files.h"
#include "extract/same_file_by_content.h"

namespace tovrik {

namespace {

constexpr char kSeparator = platform::kPathSeparator;
constexpr std::uint64_t kProgressStep = std::uint64_t{8} << 20;
// List files one pass over a CSV file serves at most: each holds an output
// file open and its condition table through the pass.
constexpr std::size_t kMostListsPerPass = 64;
// What the outputs of a pass collect before writing, all together, and the
// least one output collects.
constexpr std::size_t kOutputBuffersSize = std::size_t{16} << 20;
constexpr std::size_t kSmallestOutputBuffer = std::size_t{64} << 10;

// The CSV a run reads: a file by its path, or a stream already open.
struct CsvSource {
    std::string path;  // the file's path; for a stream, its name in status texts
    int fd = -1;       // >= 0: the stream
    // A file by its path, once the first pass has opened it: every pass reads
    // this very file, whatever takes its name during the run.
    std::optional<platform::InputFile> opened;
};

bool is_csv_itself(const std::string& outPath, CsvSource& csv) {
    // Another spelling of the same file, or a link to it.
    if (csv.fd < 0 && (outPath == csv.path || platform::same_file(outPath, csv.path))) return true;
    // Standard input redirected from the very file the output would replace.
    if (csv.fd >= 0 && platform::same_file(csv.fd, outPath)) return true;
    // The CSV through a second mount of its folder, where it has another
    // identity: the file the run reads, opened once for every pass.
    try {
        if (csv.fd >= 0) {
            platform::InputFile stream = platform::InputFile::from_stream(csv.fd, csv.path);
            return same_file_by_content(stream, outPath);
        }
        if (!csv.opened) csv.opened.emplace(platform::InputFile::open_regular(csv.path));
        return same_file_by_content(*csv.opened, outPath);
    } catch (const FileError&) {
        return false;  // the run fails on it where it reads it
    }
}

// The list file's name with ".csv" for ".lst", or "$.csv" when that is the CSV.
std::string output_path(const std::string& lstPath, CsvSource& csv) {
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

// A list entry's full path.
std::string list_path(const ListEntry& entry, const RunInputs& inputs) {
    return join_path(entry.folder.empty() ? inputs.listFolder : entry.folder, entry.name);
}

// Unwinds a pass the observer asked to stop, its output files with it.
struct RunStopped {};

// A chosen list file, ready for the pass: its output's name and its conditions.
struct ServedList {
    std::string lstPath;
    std::string outPath;
    std::unique_ptr<ConditionList> list;
    int unconverted = 0;  // conditions the CSV's encoding cannot write
    std::string reportPath;  // of its row counts, when they are written
};

// What a pass found, and whether the CSV's outputs start with a byte-order mark.
struct PassResult {
    PassCounts counts;
    bool byteOrderMark = false;
};

// One pass over the CSV for the list files given, their outputs made (those
// that could be) in outputs; returns the count of lines for each.
PassResult serve_in_one_pass(CsvSource& source, std::vector<ServedList>& lists, PassOutputs& outputs,
                             const RunInputs& inputs, RunObserver& observer, const RunTuning& tuning) {
    const std::string& csvPath = source.path;
    std::optional<LineReader> reader;
    if (source.fd >= 0) {
        reader.emplace(source.fd, csvPath, tuning.blockSize);
    } else {
        if (!source.opened) source.opened.emplace(platform::InputFile::open_regular(csvPath));
        reader.emplace(source.opened->read_again(), tuning.blockSize);
    }
    LineReader& csv = *reader;
    // Refused before any output is begun: read as bytes, it would select nothing and name no columns.
    if (starts_with_utf16_mark(csv.peek_start(2)))
        throw FileError({.kind = RunMessage::Kind::FileIsUtf16, .path = csvPath});
    for (const ServedList& list : lists)
        if (!outputs.add(list.outPath)) break;
    PassResult result;
    if (outputs.served() == 0) {
        result.counts.lines.assign(lists.size(), 0);
        return result;
    }

    std::uint64_t nextProgress = 0;
    auto report_progress = [&](std::uint64_t bytesRead) {
        if (observer.stop_requested()) throw RunStopped{};
        if (bytesRead < nextProgress) return;
        observer.progress(RunProgress{.listPath = lists.front().lstPath,
                                      .csvBytesRead = bytesRead,
                                      .csvBytesTotal = csv.file_size(),
                                      .listCount = outputs.served()});
        nextProgress = bytesRead + kProgressStep;
    };
    report_progress(csv.bytes_consumed());

    // The conditions are matched in the CSV's encoding; a UTF-8 CSV's
    // byte-order mark is no part of its first line, and its outputs start
    // with one too. The CSV is looked at past an ASCII start only where the
    // encoding can change what is selected or a report's text; a stream that tells nothing
    // within what is held of it takes each list file's encoding, and a list
    // that reads alike in both the first other list's.
    const auto alike = [](const ServedList& list) { return reads_alike_in_both(*list.list); };
    const bool allAlike = std::all_of(lists.begin(), lists.end(), alike);
    // A report of row counts is written in the CSV's encoding whatever its lists hold.
    const DetectedEncoding detected = csv.tell_encoding(!inputs.encoding && (!allAlike || inputs.options.rowCounts));
    const auto firstOther = std::find_if_not(lists.begin(), lists.end(), alike);
    const Encoding othersEncoding = firstOther == lists.end() ? Encoding::Cp932 : firstOther->list->encoding;
    std::vector<const ConditionList*> conditionLists;
    for (ServedList& list : lists) {
        const Encoding own = alike(list) && firstOther != lists.end() ? othersEncoding : list.list->encoding;
        const Encoding encoding = inputs.encoding.value_or(detected.told ? detected.encoding : own);
        list.unconverted = convert_conditions(*list.list, encoding);
        conditionLists.push_back(list.list.get());
    }
    // A byte-order mark tells UTF-8 to every list file alike.
    if (detected.byteOrderMark && conditionLists.front()->encoding == Encoding::Utf8) {
        csv.skip_start(kUtf8Bom.size());
        result.byteOrderMark = true;
        for (std::size_t list = 0; list < outputs.served(); ++list) outputs.write(list, kUtf8Bom);
    }

    PassShape shape{.columns = inputs.columns, .quoted = inputs.options.quoted, .countRows = inputs.options.rowCounts};
    std::string_view line;
    reading(csvPath, [&] {
        // The names come from the line this pass reads: a stream is read once.
        if (inputs.columnsFromFirstLine)
            shape.columns =
                named_columns(csv.peek_line(line) ? column_names_of_line(line, shape.quoted).size() : 0);
        if (inputs.headerOption && csv.next_line(line)) {
            std::string header;
            header.reserve(line.size() + 2);  // no second copy to add the line end
            Projection(shape.columns, shape.quoted).append(line, header);
            header += "\r\n";
            for (std::size_t list = 0; list < outputs.served(); ++list) outputs.write(list, header);
        }
    });
    result.counts = reading(csvPath, [&] {
        return select_and_project(csv, conditionLists, shape, outputs, report_progress, tuning);
    });
    return result;
}

// The row counts of a list file, beside its output; the file stands whole
// or not at all, as an output does.
void write_row_count_report(const ServedList& list, const PassResult& pass, std::size_t index) {
    OutputFile report(list.reportPath);
    report.write(row_count_report(*list.list, pass.counts.rowLines[index], pass.byteOrderMark));
    report.commit();
}

// The list files given, in one pass over the CSV; each is told in list order
// as if handled one after the other: the first that fails ends the run there,
// those before it written, those after it untouched.
RunOutcome serve_list_files(const std::vector<const ListEntry*>& entries, CsvSource& csv,
                            const RunInputs& inputs, const std::vector<std::string>& runOutputs,
                            RunObserver& observer, const RunTuning& tuning) {
    std::vector<ServedList> lists;
    std::optional<RunMessage> failure;  // of the list file after the last in lists
    for (const ListEntry* entry : entries) {
        std::string lstPath = list_path(*entry, inputs);
        try {
            std::string outPath = output_path(lstPath, csv);
            std::string reportPath;
            if (inputs.options.rowCounts) {
                // The report must neither replace an output of the run nor the CSV.
                reportPath = row_count_report_path(lstPath);
                const bool taken = std::any_of(runOutputs.begin(), runOutputs.end(), [&](const std::string& out) {
                    return out == reportPath || platform::same_file(out, reportPath);
                });
                if (taken) throw FileError({.kind = RunMessage::Kind::ReportNameTaken, .path = reportPath});
                if (is_csv_itself(reportPath, csv))
                    throw FileError({.kind = RunMessage::Kind::OutputIsTheCsv, .path = reportPath});
                // Told before the output is written, as an output's own name taken by a folder would be.
                if (platform::is_folder(reportPath)) throw_create_error(reportPath, ErrorCause::errno_value(EISDIR));
            }
            auto list = std::make_unique<ConditionList>();
            reading(lstPath, [&] { read_condition_list(lstPath, *list, {inputs.encoding, inputs.options}); });
            lists.push_back({std::move(lstPath), std::move(outPath), std::move(list), 0, std::move(reportPath)});
        } catch (const std::exception&) {
            failure = failure_message(lstPath);
            break;
        }
    }
    if (!lists.empty()) {
        // Each output holds its file open through the pass, and its folder.
        platform::allow_open_files(2 * lists.size());
        // What each output collects before writing, less for many of them.
        PassOutputs outputs(std::clamp<std::size_t>(kOutputBuffersSize / lists.size(), kSmallestOutputBuffer,
                                                     OutputFile::kDefaultBufferSize));
        PassResult pass;
        try {
            pass = serve_in_one_pass(csv, lists, outputs, inputs, observer, tuning);
        } catch (const RunStopped&) {
            return RunOutcome::Stopped;
        } catch (const std::exception&) {
            // The CSV could not be read: the first list file fails with it.
            observer.report(failure_message(lists.front().lstPath));
            return RunOutcome::Failed;
        }
        for (std::size_t list = 0; list < lists.size(); ++list) {
            if (!outputs.commit(list)) {
                if (outputs.failed()) {
                    try {
                        std::rethrow_exception(outputs.failure());
                    } catch (const std::exception&) {
                        failure = failure_message(lists[list].lstPath);
                    }
                }
                break;
            }
            // The report beside it; one that cannot be written stops the run there.
            if (inputs.options.rowCounts) {
                try {
                    write_row_count_report(lists[list], pass, list);
                } catch (const std::exception&) {
                    failure = failure_message(lists[list].lstPath);
                    break;
                }
            }
            const ConditionList& conditions = *lists[list].list;
            const std::int64_t Out_Cnt = pass.counts.lines[list];
            std::int64_t rowsFoundNothing = -1;
            if (inputs.options.rowCounts)
                rowsFoundNothing = std::count(pass.counts.rowLines[list].begin(), pass.counts.rowLines[list].end(), 0);
            observer.report({.kind = RunMessage::Kind::Written,
                             .path = lists[list].outPath,
                             .count = Out_Cnt,
                             .unconverted = lists[list].unconverted,
                             .rowsNotUsed = conditions.rowsNotUsed,
                             .conditionsNotUsed = conditions.conditionsNotUsed,
                             .rowsFoundNothing = rowsFoundNothing});
        }
    }
    if (failure) {
        observer.report(*failure);
        return RunOutcome::Failed;
    }
    return RunOutcome::Done;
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
    std::vector<const ListEntry*> chosen;
    for (const ListEntry& entry : inputs.listEntries)
        if (entry.chosen) chosen.push_back(&entry);
    const std::size_t Lst_Cnt = chosen.size();
    if (Lst_Cnt == 0) {
        observer.report({.kind = RunMessage::Kind::NoListChosen});
        return RunOutcome::Failed;
    }
    if (observer.stop_requested()) return RunOutcome::Stopped;
    CsvSource csv = inputs.csvFd >= 0 ? CsvSource{inputs.csvFileName, inputs.csvFd, {}}
                                      : CsvSource{join_path(inputs.csvFolder, inputs.csvFileName), -1, {}};
    if (csv.fd < 0 && inputs.csvFileName.empty()) {
        observer.report({.kind = RunMessage::Kind::NoCsvChosen});
        return RunOutcome::Failed;
    }
    // The names the run's outputs may take, which a row-count report must not.
    std::vector<std::string> runOutputs;
    if (inputs.options.rowCounts)
        for (const ListEntry* entry : chosen) {
            const std::string lstPath = list_path(*entry, inputs);
            if (!has_list_extension(lstPath)) continue;
            const std::string stem = lstPath.substr(0, lstPath.size() - 4);
            runOutputs.push_back(stem + ".csv");
            runOutputs.push_back(stem + "$.csv");
        }
    // A stream is read once, for all its list files; a file once for every
    // kMostListsPerPass of them, which bounds the files open and the memory,
    // each time through the descriptor the first pass opened.
    const std::size_t perPass = csv.fd >= 0 ? Lst_Cnt : kMostListsPerPass;
    for (std::size_t first = 0; first < Lst_Cnt; first += perPass) {
        if (first > 0 && observer.stop_requested()) return RunOutcome::Stopped;
        const std::vector<const ListEntry*> entries(chosen.begin() + static_cast<std::ptrdiff_t>(first),
                                                    chosen.begin() + static_cast<std::ptrdiff_t>(std::min(Lst_Cnt, first + perPass)));
        const RunOutcome outcome = serve_list_files(entries, csv, inputs, runOutputs, observer, tuning);
        if (outcome != RunOutcome::Done) return outcome;
    }
    return RunOutcome::Done;
}

}  // namespace tovrik
