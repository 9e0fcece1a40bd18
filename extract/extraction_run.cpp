#include "extract/extraction_run.h"

#include <cerrno>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <system_error>

#include "extract/condition_list.h"
#include "extract/file_error.h"
#include "extract/line_reader.h"
#include "extract/block_pipeline.h"
#include "extract/output_file.h"

namespace tovrik {

namespace {

constexpr char kSeparator = '/';
constexpr std::uint64_t kProgressStep = std::uint64_t{8} << 20;

// Whether two paths name one file on disk (another spelling, a link).
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool is_csv_itself(const std::string& outPath, const std::string& csvPath) {
    return outPath == csvPath || same_file(outPath, csvPath);
}

// The list file's name with ".csv" for ".lst", or "$.csv" when that is the CSV.
std::string output_path(const std::string& lstPath, const std::string& csvPath) {
    if (!has_list_extension(lstPath)) throw FileError(lstPath + " はリストファイル（.lst）ではありません。");
    std::string stem = lstPath.substr(0, lstPath.size() - 4);
    std::string outPath = stem + ".csv";
    if (!is_csv_itself(outPath, csvPath)) return outPath;
    outPath = stem + "$.csv";
    if (is_csv_itself(outPath, csvPath))
        throw FileError(outPath + " はCSVファイルそのものなので、出力しませんでした。");
    return outPath;
}

std::string done_text(const std::string& outPath, long count) {
    return outPath + "へ" + " " + std::to_string(count) + "件　出力しました。";
}

// One pass over the CSV for one condition table; returns the count of lines written.
long extract_to(const std::string& csvPath, const std::string& outPath, const std::string& lstPath,
                const ConditionTable& table, const RunInputs& inputs, RunObserver& observer,
                const RunTuning& tuning) {
    LineReader csv(csvPath, tuning.blockSize);
    OutputFile out(outPath);

    std::uint64_t nextProgress = 0;
    auto report_progress = [&] {
        if (csv.bytes_consumed() < nextProgress) return;
        observer.progress(RunProgress{lstPath, csv.bytes_consumed(), csv.file_size()});
        nextProgress = csv.bytes_consumed() + kProgressStep;
    };
    report_progress();

    std::string_view line;
    try {
        if (inputs.headerOption && csv.next_line(line)) {
            std::string header = projection(line, inputs.columns);
            out.write(header += "\r\n");
        }
    } catch (const std::bad_alloc&) {
        throw_read_error(csvPath, ENOMEM);
    }

    long count = 0;
    try {
        count = select_and_project(csv, table, inputs.columns, out, report_progress, tuning);
    } catch (const std::bad_alloc&) {
        // Lines are held whole, so a line too long for memory ends the pass here.
        throw_read_error(csvPath, ENOMEM);
    }
    out.commit();
    return count;
}

}  // namespace

std::string join_path(const std::string& folder, const std::string& name) {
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
    for (const ListEntry& entry : inputs.listEntries) {
        if (!entry.chosen) continue;
        ++Lst_Cnt;
        std::string csvPath = join_path(inputs.csvFolder, inputs.csvFileName);
        std::string lstPath = join_path(inputs.listFolder, entry.name);
        if (inputs.csvFileName.empty()) {
            observer.status("CSVファイルを指定して下さい。");
            return RunOutcome::NoCsvChosen;
        }
        try {
            std::string outPath = output_path(lstPath, csvPath);
            read_condition_list(lstPath, *table);
            long Out_Cnt = extract_to(csvPath, outPath, lstPath, *table, inputs, observer, tuning);
            observer.status(done_text(outPath, Out_Cnt));
        } catch (const FileError& e) {
            observer.status(e.what());
            return RunOutcome::FileFailed;
        } catch (const std::bad_alloc&) {
            observer.status(lstPath + " を処理できません（" + reason_text(ENOMEM) + "）。");
            return RunOutcome::FileFailed;
        } catch (const std::system_error& e) {
            // A worker thread that could not start, say.
            const int err = e.code().category() == std::generic_category() ||
                                    e.code().category() == std::system_category()
                                ? e.code().value()
                                : 0;
            observer.status(lstPath + " を処理できません（" + (err ? reason_text(err) : std::string(e.what())) + "）。");
            return RunOutcome::FileFailed;
        } catch (const std::exception& e) {
            // Nothing else is expected; still, the user learns which list file it was.
            observer.status(lstPath + " を処理できません（" + e.what() + "）。");
            return RunOutcome::FileFailed;
        }
    }
    if (Lst_Cnt == 0) {
        observer.status("リストファイルを指定して下さい。");
        return RunOutcome::NoListChosen;
    }
    return RunOutcome::Done;
}

}  // namespace tovrik
