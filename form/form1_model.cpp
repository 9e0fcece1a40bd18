#include "form/form1_model.h"

#include <algorithm>
#include <exception>
#include <set>

#include "extract/column_names_reader.h"
#include "extract/file_error.h"
#include "extract/text/text_conversion.h"
#include "form/name_order.h"
#include "form/status_texts.h"

namespace tovrik::form {

namespace {

bool ends_with_ignoring_case(const std::string& name, const std::string& suffix) {
    if (name.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
}

void sort_as_shown(std::vector<FileListEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const FileListEntry& a, const FileListEntry& b) {
        if (a.shown != b.shown) return shown_before(a.shown, b.shown);
        return a.name < b.name;
    });
}

}  // namespace

std::vector<FileListEntry> files_with_extension(const std::vector<FolderEntry>& entries, const std::string& extension) {
    std::vector<FileListEntry> files;
    for (const FolderEntry& entry : entries) {
        if (entry.isFile && ends_with_ignoring_case(entry.name, extension)) files.push_back({entry.name, display_name(entry.name)});
    }
    sort_as_shown(files);
    return files;
}

std::vector<FileListEntry> subfolders(const std::vector<FolderEntry>& entries) {
    std::vector<FileListEntry> found;
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder) found.push_back({entry.name, display_name(entry.name)});
    }
    sort_as_shown(found);
    return found;
}

std::string drive_of_folder(const FileSystem& fs, const std::vector<std::string>& drives, const std::string& folder) {
    std::string best;
    for (const std::string& drive : drives) {
        if (is_same_or_below(fs, folder, drive) && drive.size() > best.size()) best = drive;
    }
    return best.empty() ? fs.rootOf(folder) : best;
}

// Takes what the run says into the status line.
class Form1Model::RunStatus : public RunObserver {
public:
    RunStatus(Form1Model& model, const std::function<void()>& repaint)
        : model_(model), repaint_(repaint), started_(std::chrono::steady_clock::now()) {}

    void report(const RunMessage& message) override {
        model_.setStatus(run_message_text(message, model_.fs_.separator()));
        if (late()) repaint();
    }

    void progress(const RunProgress& progress) override {
        if (!late()) return;
        model_.setStatus(progress_text(progress, model_.fs_.separator()));
        repaint();
    }

    bool stop_requested() override { return model_.stopRequested_; }

private:
    bool late() const { return std::chrono::steady_clock::now() - started_ >= model_.progressDelay_; }
    void repaint() {
        if (repaint_) repaint_();
    }

    Form1Model& model_;
    const std::function<void()>& repaint_;
    std::chrono::steady_clock::time_point started_;
};

Form1Model::Form1Model(const FileSystem& fs) : fs_(fs), drives_(fs.drives()) {}

void Form1Model::load(const std::string& startFolder) {
    if (running_) return;
    // The limits Km_Max, S_Max1 and S_Max2 are fixed constants of the program (extract/limits.h).
    setStatus(std::string());
    openFolder(startFolder.empty() ? fs_.programFolder() : startFolder);
    if (folder_.empty()) {
        // No folder could be shown: the drive list still shows a drive.
        const std::vector<std::string>& all = drives_;
        if (!all.empty()) drive_ = all.front();
        notify(Drive);
    }
}

void Form1Model::listDrives() {
    if (running_) return;
    std::vector<std::string> found = fs_.drives();
    if (found == drives_) return;
    drives_ = std::move(found);
    notify(Drive);
}

bool Form1Model::openFolder(const std::string& folder) {
    if (running_) return false;
    const std::string target = fs_.cleanAbsolutePath(folder);
    if (!showFolder(target)) {
        setStatus(cannot_open_folder_text(target, fs_.separator()));
        return false;
    }
    return true;
}

bool Form1Model::openPaths(const std::vector<std::string>& paths) {
    if (running_ || paths.empty()) return false;
    const std::string first = fs_.cleanAbsolutePath(paths.front());
    if (!openFolder(fs_.folderIsReadable(first) ? first : parent_folder(fs_, first))) return false;

    // Rows by name, so that thousands of files dropped at once take no longer
    // than listing them. Names on Windows are the same in any letter case: a
    // path typed as ORDERS.CSV names orders.csv.
    const bool anyCase = fs_.separator() == '\\';
    auto key = [anyCase](std::string name) {
        if (anyCase) {
            for (char& c : name) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return name;
    };
    auto rows = [&](const std::vector<FileListEntry>& files) {
        std::map<std::string, int> byName;
        for (std::size_t row = 0; row < files.size(); ++row) byName.emplace(key(files[row].name), static_cast<int>(row));
        return byName;
    };
    const std::map<std::string, int> csvRows = rows(csvFiles_), listRows = rows(listFiles_);
    auto rowOf = [&](const std::map<std::string, int>& byName, const std::string& name) {
        const auto found = byName.find(key(name));
        return found == byName.end() ? -1 : found->second;
    };
    int csvRow = -1;
    std::vector<bool> lists;
    for (const FileListEntry& entry : listFiles_) lists.push_back(entry.chosen);
    bool listGiven = false;
    for (const std::string& given : paths) {
        const std::string path = fs_.cleanAbsolutePath(given);
        if (path == folder_ || parent_folder(fs_, path) != folder_) continue;
        const std::string name = last_name(fs_, path);
        if (csvRow < 0) csvRow = rowOf(csvRows, name);
        const int listRow = rowOf(listRows, name);
        if (listRow >= 0) {
            lists[static_cast<std::size_t>(listRow)] = true;
            listGiven = true;
        }
    }
    if (csvRow >= 0) chooseCsv(csvRow);
    if (listGiven) setListsChosen(lists);
    return true;
}

void Form1Model::chooseDrive(const std::string& drive) {
    if (running_) return;
    // The drive already shown again is no change; with no folder shown (the first
    // one could not be opened) every drive is a change.
    const std::vector<std::string>& all = drives_;
    if (!folder_.empty() && drive == drive_of_folder(fs_, all, folder_)) return;
    const auto remembered = driveFolders_.find(drive);
    std::string folder = remembered != driveFolders_.end() ? remembered->second : drive;
    // A current folder removed meanwhile gives way to the drive's root.
    if (!fs_.folderIsReadable(folder)) folder = drive;
    if (!showFolder(fs_.cleanAbsolutePath(folder))) {
        setStatus(cannot_open_folder_text(folder, fs_.separator()));
        // The drive list goes back to the drive of the folder still shown.
        drive_ = folder_.empty() ? (all.empty() ? drive : all.front()) : drive_of_folder(fs_, all, folder_);
        notify(Drive);
    }
}

bool Form1Model::showFolder(const std::string& target) {
    if (target == folder_) return true;  // the same folder again is no change
    if (!fs_.folderIsReadable(target)) return false;

    const std::vector<std::string>& all = drives_;
    const std::string drive = drive_of_folder(fs_, all, target);

    // The chain from the drive's root down to the folder, then its subfolders.
    std::vector<std::string> chain;
    for (std::string step = target;; step = parent_folder(fs_, step)) {
        chain.insert(chain.begin(), step);
        if (step == drive || step == fs_.rootOf(step)) break;
    }
    folderEntries_.clear();
    const char separator = fs_.separator();
    for (std::size_t level = 0; level < chain.size(); ++level) {
        const std::string& step = chain[level];
        const std::string shownPath = display_path(step, separator);
        folderEntries_.push_back({step, level == 0 ? shownPath : display_name(last_name(fs_, step)), shownPath,
                                  static_cast<int>(level), true});
    }
    const std::vector<FolderEntry> entries = fs_.entries(target);
    for (const FileListEntry& sub : subfolders(entries)) {
        const std::string path = path_in_folder(fs_, target, sub.name);
        folderEntries_.push_back({path, sub.shown, display_path(path, separator), static_cast<int>(chain.size()), false});
    }
    currentFolderRow_ = static_cast<int>(chain.size()) - 1;

    folder_ = target;
    drive_ = drive;
    driveFolders_[drive] = target;
    listFiles(entries, false);
    notify(Drive | Folders | CsvFiles | ListFiles);
    return true;
}

void Form1Model::listFiles(const std::vector<FolderEntry>& entries, bool keepChoices) {
    auto relist = [&](std::vector<FileListEntry>& files, const char* extension) {
        std::set<std::string> chosen;
        if (keepChoices) {
            for (const FileListEntry& file : files) {
                if (file.chosen) chosen.insert(file.name);
            }
        }
        files = files_with_extension(entries, extension);
        for (FileListEntry& file : files) file.chosen = chosen.count(file.name) > 0;
    };
    relist(csvFiles_, ".csv");
    relist(listFiles_, ".lst");
}

int Form1Model::chosenCsvRow() const {
    for (std::size_t row = 0; row < csvFiles_.size(); ++row) {
        if (csvFiles_[row].chosen) return static_cast<int>(row);
    }
    return -1;
}

void Form1Model::chooseCsv(int row) {
    if (running_) return;
    for (FileListEntry& entry : csvFiles_) entry.chosen = false;
    // A CSV unchosen is no CSV chosen: the boxes keep what they show.
    if (row < 0 || row >= static_cast<int>(csvFiles_.size())) {
        notify(CsvFiles);
        return;
    }
    FileListEntry& csv = csvFiles_[static_cast<std::size_t>(row)];
    csv.chosen = true;

    columns_ = {};
    ColumnNames first;
    try {
        first = read_column_names(join_path(folder_, csv.name));
    } catch (const FileError& e) {
        setStatus(run_message_text(e.message(), fs_.separator()));
    }
    for (std::size_t c = 0; c < first.names.size() && c < columns_.size(); ++c) {
        // The CSV's own bytes, in its own encoding, decoded only to be shown.
        columns_[c] = {decode_for_display(first.names[c].text, first.encoding), first.names[c].cut, true};
    }
    notify(CsvFiles | Columns);
}

void Form1Model::setListChosen(int row, bool chosen) {
    if (running_ || row < 0 || row >= static_cast<int>(listFiles_.size())) return;
    listFiles_[static_cast<std::size_t>(row)].chosen = chosen;
    notify(ListFiles);
}

void Form1Model::setListsChosen(const std::vector<bool>& chosen) {
    if (running_) return;
    for (std::size_t row = 0; row < listFiles_.size(); ++row) listFiles_[row].chosen = row < chosen.size() && chosen[row];
    notify(ListFiles);
}

void Form1Model::setColumnTicked(int column, bool ticked) {
    if (running_ || column < 0 || column > Km_Max) return;
    columns_[static_cast<std::size_t>(column)].ticked = ticked;
    notify(Columns);
}

void Form1Model::setHeaderOption(bool on) {
    if (running_) return;
    headerOption_ = on;
}

RunInputs Form1Model::runInputs() const {
    RunInputs inputs;
    inputs.csvFolder = folder_;
    const int csvRow = chosenCsvRow();
    if (csvRow >= 0) inputs.csvFileName = csvFiles_[static_cast<std::size_t>(csvRow)].name;
    inputs.listFolder = folder_;
    for (const FileListEntry& entry : listFiles_) inputs.listEntries.push_back({entry.name, entry.chosen});
    inputs.headerOption = headerOption_;
    for (std::size_t c = 0; c < columns_.size(); ++c) inputs.columns[c] = columns_[c].ticked;
    return inputs;
}

RunOutcome Form1Model::start(const std::function<void()>& repaint) {
    if (running_) return RunOutcome::Done;  // a second Start during a run is input during it
    const RunInputs inputs = runInputs();
    running_ = true;
    stopRequested_ = false;
    notify(Running);
    RunOutcome outcome = RunOutcome::Failed;
    {
        RunStatus status(*this, repaint);
        try {
            outcome = run_extraction(inputs, status);
        } catch (const std::exception& failure) {
            // Nothing may escape into the view's event handling; the user reads what went wrong.
            setStatus(failure.what());
        }
    }
    running_ = false;
    stopRequested_ = false;
    // The outputs are new files of the folder: the lists show them, the choices stay.
    listFiles(fs_.entries(folder_), true);
    notify(Running | CsvFiles | ListFiles);
    return outcome;
}

void Form1Model::setStatus(const std::string& text) {
    status_ = text;
    notify(Status);
}

void Form1Model::notify(unsigned parts) {
    if (listener_) listener_(parts);
}

}  // namespace tovrik::form
