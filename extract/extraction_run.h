#pragma once
// The extraction run: for every chosen list file, the CSV lines that hold all
// conditions of at least one of its rows, cut down to the chosen columns, are
// written to a CSV file beside the list file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "extract/csv_columns.h"
#include "extract/find_options.h"
#include "extract/run_tuning.h"
#include "extract/run_message.h"
#include "extract/text/text_encoding.h"

namespace tovrik {

struct ListEntry {
    std::string name;  // file name as shown in the list
    bool chosen = false;
    // The folder that holds it; empty for RunInputs::listFolder. One run
    // takes list files from any folders, and one read of the CSV serves them.
    std::string folder;
};

// Paths and names are in the file system's own encoding (UTF-8 on Linux).
struct RunInputs {
    std::string csvFolder;
    std::string csvFileName;  // empty when no CSV file is chosen
    std::string listFolder;
    std::vector<ListEntry> listEntries;  // in list order
    bool headerOption = true;           // write the CSV's first line unconditionally
    ColumnSelection columns{};          // flag c: column c is written
    // Write instead the columns the CSV's first line names (as the window
    // ticks them on choosing the CSV), taken from the line the pass reads.
    bool columnsFromFirstLine = false;
    // The CSV as a stream already open, such as standard input, in place of
    // csvFolder and csvFileName: csvFd >= 0 is read once, from where it
    // stands, so the run takes a single chosen list file; csvFileName is then
    // only the name status texts give it. The descriptor is not closed.
    int csvFd = -1;
    // The encoding of the CSV and the list files; without it, each file's own
    // bytes tell (UTF-8 or CP932, see detect_encoding).
    std::optional<Encoding> encoding;
    // How conditions are matched and what is written besides the outputs.
    FindOptions options;
};

// Receives what the run has to say while it goes on.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // What the run has to say, as data; each message replaces the one before,
    // the last one is the result. A front end shows it through status_text with
    // its own way of showing paths.
    virtual void report(const RunMessage&) {}
    // Called now and then during a pass over the CSV (about every few MB).
    virtual void progress(const RunProgress&) {}
    // Asked before each list file and after each block of the CSV read: true
    // stops the run there. The output being written is removed, as on a
    // failure; those already written stay.
    virtual bool stop_requested() { return false; }
};

// How a run ended; what went wrong is the last message reported.
enum class RunOutcome {
    Done,     // every chosen list file was handled
    Failed,   // no CSV or list file chosen, or a file could not be handled: the run stopped there
    Stopped,  // the observer asked the run to stop; no status is reported for it
};

RunOutcome run_extraction(const RunInputs& inputs, RunObserver& observer, const RunTuning& tuning = {});

// Full path of a file in a folder, with one separator between them; the name
// "." is the folder itself (a CSV path such as "/" has no name of its own).
std::string join_path(const std::string& folder, const std::string& name);

// Whether a path ends in ".lst", in any letter case: the output name is made
// from such a path, so it can never be the list file itself.
bool has_list_extension(const std::string& path);

}  // namespace tovrik
