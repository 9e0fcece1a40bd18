/*
 * Keeps the main window's state apart from any toolkit: the drive, folder and file lists read
 * through FileSystem, the chosen CSV and list files, the column boxes named from the CSV's first
 * line, and the find options. Each input method returns at once while a run goes on; otherwise it
 * changes the fields, then calls notify with the Part bits that changed. showFolder replaces the
 * folder shown, saving the choices of the folder left and restoring those of one revisited.
 * refresh rebuilds the lists from a new listing and tells only what differs; start runs the
 * extraction with a RunStatus observer that feeds the status line.
 */
#include "form/form1_model.h"

#include <algorithm>
#include <exception>
#include <set>

#include "extract/column_names_reader.h"
#include "extract/file_error.h"
#include "extract/text/text_conversion.h"
#include "form/form1_layout.h"
#include "form/form1_title.h"
#include "form/name_order.h"
#include "form/status_texts.h"

namespace tovrik::form {

namespace {

// Only ASCII letters are folded; every other byte, UTF-8 included, must match exactly. With
// "DATA.CSV" and ".csv" the last four bytes ".CSV" lower to ".csv", so the result is true.
bool ends_with_ignoring_case(const std::string& name, const std::string& suffix) {
    if (name.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
}

// How much of a CSV is read at a time for its first line: read_column_names' own default.
constexpr std::size_t kColumnNamesChunk = std::size_t{64} << 10;

void sort_as_shown(std::vector<FileListEntry>& entries) { std::sort(entries.begin(), entries.end(), listed_before); }

// Equal only when both lists have the same length and the same names row by row; chosen flags and
// shown texts are not compared.
bool same_names(const std::vector<FileListEntry>& a, const std::vector<FileListEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const FileListEntry& x, const FileListEntry& y) { return x.name == y.name; });
}

}  // namespace

// Entries whose shown texts differ go by shown_before; only equal shown texts fall back to the raw
// names, so two names that display alike still have a fixed order.
bool listed_before(const FileListEntry& a, const FileListEntry& b) {
    if (a.shown != b.shown) return shown_before(a.shown, b.shown);
    return a.name < b.name;
}

std::vector<FileListEntry> files_with_extension(const std::vector<FolderEntry>& entries, const std::string& extension) {
    std::vector<FileListEntry> files;
    for (const FolderEntry& entry : entries) {
        // The extension test is on the raw name, and only entries marked as files count, so a
        // folder named x.csv is skipped.
        if (entry.isFile && ends_with_ignoring_case(entry.name, extension)) files.push_back({entry.name, display_name(entry.name)});
    }
    sort_as_shown(files);
    return files;
}

// Only entries marked isFolder are kept; files and any other entries are skipped.
std::vector<FileListEntry> subfolders(const std::vector<FolderEntry>& entries) {
    std::vector<FileListEntry> found;
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder) found.push_back({entry.name, display_name(entry.name)});
    }
    sort_as_shown(found);
    return found;
}

// The longest match wins, so a drive mounted inside another is chosen over the outer one: with
// drives "/" and "/mnt/usb", folder "/mnt/usb/a" gives "/mnt/usb". With no match the folder's root
// is returned.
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
    // Holds repaint by reference, so it must not outlive the function object given to start; start
    // keeps it in a block that ends before the run state is reset.
    RunStatus(Form1Model& model, const std::function<void()>& repaint)
        : model_(model), repaint_(repaint), started_(std::chrono::steady_clock::now()) {}

    // Every message reaches the status line at once, but the view is asked to repaint only once
    // the run is older than the progress delay.
    void report(const RunMessage& message) override {
        model_.setStatus(run_message_line(message, model_.fs_.separator()));
        if (late()) repaint();
    }

    // Before the delay, progress is dropped entirely; after it, each update replaces the status
    // line and repaints.
    void progress(const RunProgress& progress) override {
        if (!late()) return;
        model_.setStatus(progress_line(progress, model_.fs_.separator()));
        repaint();
    }

    // Polled by the run; stopRun sets the flag only while running_, and start clears it before and
    // after each run.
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

// The drive list is read here once; after that only listDrives reads it again.
Form1Model::Form1Model(const FileSystem& fs) : fs_(fs), drives_(fs.drives()) {}

void Form1Model::load(const std::string& startFolder) {
    if (running_) return;
    // The limits Km_Max, S_Max1 and S_Max2 are fixed constants of the program (extract/limits.h).
    setStatus({});
    std::string remembered;
    StatusLine settingsProblem;
    // Settings are read before any folder is opened, so the options and the remembered folder are
    // known first; the Options notice tells the view the menu ticks and title.
    if (settings_) {
        SettingsRead read = read_settings(*settings_);
        options_ = read.settings.options;
        remembered = std::move(read.settings.folder);
        settingsProblem = std::move(read.problem);
    }
    notify(Options);
    // Where the user left off, when it is still there.
    if (!remembered.empty() && !fs_.folderIsReadable(remembered)) remembered.clear();
    // The folder given wins, then the remembered one if it is still readable, then the program's
    // own folder.
    openFolder(!startFolder.empty() ? startFolder : !remembered.empty() ? remembered : fs_.programFolder());
    // A folder that cannot be opened says so first; the settings' message is the lesser.
    if (!settingsProblem.text.empty() && status_.text.empty()) setStatus(settingsProblem);
    // folder_ is empty here only when no folder has ever been shown, as when the openFolder above
    // failed on the first load.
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
    // The same drives in the same order send no notice.
    if (found == drives_) return;
    drives_ = std::move(found);
    notify(Drive);
}

bool Form1Model::openFolder(const std::string& folder) {
    if (running_) return false;
    // The status line names this cleaned path, not the text passed in.
    const std::string target = fs_.cleanAbsolutePath(folder);
    if (!showFolder(target)) {
        setStatus(cannot_open_folder_line(target, fs_.separator()), StatusSubject::FailedFolder);
        return false;
    }
    return true;
}

bool Form1Model::openPaths(const std::vector<std::string>& paths) {
    if (running_ || paths.empty()) return false;
    const std::string first = fs_.cleanAbsolutePath(paths.front());
    // A first path that is not a readable folder opens its parent, so a dropped file shows its own
    // folder.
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
        // emplace keeps the first row when two names share a key: on Windows A.csv and a.csv both
        // key to a.csv, and the one listed first is taken.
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
    // Starts from the current choices, so dropped list files are added to them rather than
    // replacing them.
    for (const FileListEntry& entry : listFiles_) lists.push_back(entry.chosen);
    bool listGiven = false;
    for (const std::string& given : paths) {
        const std::string path = fs_.cleanAbsolutePath(given);
        // Skips the folder itself and any path not directly inside it; a file in a subfolder has a
        // different parent.
        if (path == folder_ || parent_folder(fs_, path) != folder_) continue;
        const std::string name = last_name(fs_, path);
        // Only the first given path that matches a CSV row is taken; later CSVs are passed over.
        if (csvRow < 0) csvRow = rowOf(csvRows, name);
        const int listRow = rowOf(listRows, name);
        if (listRow >= 0) {
            lists[static_cast<std::size_t>(listRow)] = true;
            listGiven = true;
        }
    }
    // chooseCsv reads the first line and names the boxes just as a click does; setListsChosen
    // sends one ListChoices notice for all the lists.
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
    // A drive never shown before starts at its own path.
    std::string folder = remembered != driveFolders_.end() ? remembered->second : drive;
    // A current folder removed meanwhile gives way to the drive's root.
    if (!fs_.folderIsReadable(folder)) folder = drive;
    if (!showFolder(fs_.cleanAbsolutePath(folder))) {
        setStatus(cannot_open_folder_line(folder, fs_.separator()), StatusSubject::FailedFolder);
        // The drive list goes back to the drive of the folder still shown.
        drive_ = folder_.empty() ? (all.empty() ? drive : all.front()) : drive_of_folder(fs_, all, folder_);
        notify(Drive);
    }
}

void Form1Model::stepToDrive(int row) {
    const int count = static_cast<int>(drives_.size());
    if (running_ || row < 0 || row >= count) return;
    // from equals count when drive_ is not among drives_, and then step is always +1.
    const int from = static_cast<int>(std::find(drives_.begin(), drives_.end(), drive_) - drives_.begin());
    if (row == from) return;
    const int step = from < count && row < from ? -1 : 1;
    auto ready = [this](int r) { return fs_.folderIsReadable(drives_[static_cast<std::size_t>(r)]); };
    int target = -1;
    // Example: four drives, the one shown at row 0, row 2 asked for; step is +1, so rows 2 and 3
    // are tried, then row 1; row 0, the drive shown, is never tried.
    for (int r = row; target < 0 && r >= 0 && r < count; r += step) {
        if (ready(r)) target = r;
    }
    for (int r = row - step; target < 0 && r != from && r >= 0 && r < count; r -= step) {
        if (ready(r)) target = r;
    }
    if (target < 0) {
        notify(Drive);  // the list shows the drive shown again
        return;
    }
    // chooseDrive does the opening and reports a failure in the status line.
    chooseDrive(drives_[static_cast<std::size_t>(target)]);
}

bool Form1Model::showFolder(const std::string& target) {
    // The lists are not read again here: opening the folder shown changes nothing but a
    // failed-choice message.
    if (target == folder_) {  // the same folder again is no change
        clearFailedChoice();
        return true;
    }
    if (!fs_.folderIsReadable(target)) return false;

    const std::vector<FolderEntry> entries = fs_.entries(target);
    int currentRow = -1;
    folderEntries_ = folderEntriesOf(target, entries, currentRow);
    currentFolderRow_ = currentRow;
    // Saved after the new listing is read but before folder_ and the file lists are overwritten,
    // since choicesMade reads the state of the folder still shown.
    if (!folder_.empty()) folderChoices_[folder_] = choicesMade();

    folder_ = target;
    drive_ = drive_of_folder(fs_, drives_, target);
    driveFolders_[drive_] = target;
    csvFiles_ = files_with_extension(entries, ".csv");
    // columns_ is not cleared here; it changes only when restoreChoices finds a CSV saved for this
    // folder.
    chosenCsvRow_ = -1;
    listFiles_ = files_with_extension(entries, ".lst");
    unsigned parts = Drive | Folders | CsvFiles | ListFiles;
    // Back in a folder left before, its choices that still exist are made again.
    if (const auto left = folderChoices_.find(target); left != folderChoices_.end()) parts |= restoreChoices(left->second);
    // After the folder is set, so a message that an earlier folder could not be opened goes.
    clearFailedChoice();
    notify(parts);
    return true;
}

std::vector<FolderListEntry> Form1Model::folderEntriesOf(const std::string& folder, const std::vector<FolderEntry>& entries,
                                                         int& currentRow) const {
    const std::string drive = drive_of_folder(fs_, drives_, folder);
    // The chain from the drive's root down to the folder, then its subfolders.
    std::vector<std::string> chain;
    // Walks up with parent_folder, prepending each step, until the drive or the file system root;
    // folder /mnt/usb/a/b on drive /mnt/usb gives /mnt/usb, /mnt/usb/a, /mnt/usb/a/b.
    for (std::string step = folder;; step = parent_folder(fs_, step)) {
        chain.insert(chain.begin(), step);
        if (step == drive || step == fs_.rootOf(step)) break;
    }
    std::vector<FolderListEntry> rows;
    const char separator = fs_.separator();
    for (std::size_t level = 0; level < chain.size(); ++level) {
        const std::string& step = chain[level];
        const std::string shownPath = display_path(step, separator);
        // The first row shows the whole root path, the others only their own name; every chain row
        // is open, its level its depth.
        rows.push_back({step, level == 0 ? shownPath : display_name(last_name(fs_, step)), shownPath,
                        static_cast<int>(level), true});
    }
    for (const FileListEntry& sub : subfolders(entries)) {
        const std::string path = path_in_folder(fs_, folder, sub.name);
        // Subfolders sit one level below the current folder, which is the chain's last row; hence
        // currentRow is chain.size() - 1.
        rows.push_back({path, sub.shown, display_path(path, separator), static_cast<int>(chain.size()), false});
    }
    currentRow = static_cast<int>(chain.size()) - 1;
    return rows;
}

Form1Model::FolderChoices Form1Model::choicesMade() const {
    FolderChoices choices;
    if (chosenCsvRow_ >= 0) {
        choices.csv = csvFiles_[static_cast<std::size_t>(chosenCsvRow_)].name;
        // Columns are saved only with a chosen CSV, since they were named from it.
        choices.columns = columns_;
    }
    for (const FileListEntry& entry : listFiles_) {
        if (entry.chosen) choices.lists.push_back(entry.name);
    }
    return choices;
}

unsigned Form1Model::restoreChoices(const FolderChoices& choices) {
    unsigned parts = 0;
    const std::set<std::string> lists(choices.lists.begin(), choices.lists.end());
    for (FileListEntry& entry : listFiles_) {
        // Chosen by name, so saved names no longer in the folder are simply not found.
        entry.chosen = lists.count(entry.name) > 0;
        if (entry.chosen) parts |= ListChoices;
    }
    for (std::size_t row = 0; row < csvFiles_.size() && !choices.csv.empty(); ++row) {
        if (csvFiles_[row].name != choices.csv) continue;
        csvFiles_[row].chosen = true;
        chosenCsvRow_ = static_cast<int>(row);
        columns_ = choices.columns;
        // renameColumns reads the CSV again, so the saved boxes follow its first line as it now
        // reads; its bits join the parts.
        parts |= CsvChoice | Columns | renameColumns();
    }
    return parts;
}

unsigned Form1Model::relistFiles(const std::vector<FolderEntry>& entries) {
    unsigned parts = 0;
    // The chosen name is taken before csvFiles_ is replaced, so the choice can be found again by
    // name in the new list.
    const std::string chosenCsv = chosenCsvRow_ >= 0 ? csvFiles_[static_cast<std::size_t>(chosenCsvRow_)].name : std::string();
    std::vector<FileListEntry> csvs = files_with_extension(entries, ".csv");
    // With unchanged names the old list and its choice are kept as they are.
    if (!same_names(csvs, csvFiles_)) {
        parts |= CsvFiles;
        csvFiles_ = std::move(csvs);
        chosenCsvRow_ = -1;
        for (std::size_t row = 0; row < csvFiles_.size() && !chosenCsv.empty(); ++row) {
            if (csvFiles_[row].name != chosenCsv) continue;
            csvFiles_[row].chosen = true;
            chosenCsvRow_ = static_cast<int>(row);
        }
    }
    std::vector<FileListEntry> lists = files_with_extension(entries, ".lst");
    if (!same_names(lists, listFiles_)) {
        parts |= ListFiles;
        // The chosen names are gathered from the old list before it is replaced, then set on the
        // new rows that keep those names.
        std::set<std::string> chosen;
        for (const FileListEntry& file : listFiles_) {
            if (file.chosen) chosen.insert(file.name);
        }
        for (FileListEntry& file : lists) file.chosen = chosen.count(file.name) > 0;
        listFiles_ = std::move(lists);
    }
    return parts;
}

unsigned Form1Model::renameColumns() {
    if (chosenCsvRow_ < 0) return 0;
    ColumnNames first;
    try {
        // Read with the quoted option now in force, which is why setFindOption calls this when
        // that option changes.
        first = read_column_names(join_path(folder_, csvFiles_[static_cast<std::size_t>(chosenCsvRow_)].name),
                                  kColumnNamesChunk, options_.quoted);
    } catch (const FileError&) {
        // The early return also keeps columns_ untouched, so no Columns bit is given.
        return 0;  // not readable now (another program writes it): the boxes stay as they are
    }
    // A copy to compare against, so only a real change is told.
    const std::array<ColumnBox, Km_Max + 1> before = columns_;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        ColumnBox& box = columns_[c];
        const bool named = c < first.names.size();
        if (named) {
            box.caption = decode_for_display(first.names[c].text, first.encoding);
            box.cut = first.names[c].cut;
        } else {
            box.caption.clear();
            box.cut = false;
        }
        // Example: a ticked box still named after the reread stays ticked even if its caption
        // changed; an unnamed box that gains a column is ticked; a named box that loses its column
        // is unticked.
        if (named != box.named) box.ticked = named;  // a column named anew is ticked, one gone unticked
        box.named = named;
    }
    // The defaulted == compares caption, cut, ticked and named of every box.
    return columns_ == before ? 0u : unsigned{Columns};
}

void Form1Model::refresh() {
    if (running_ || folder_.empty()) return;
    if (!fs_.folderIsReadable(folder_)) {
        // Gone, or no longer readable: the nearest folder above it that can be read.
        std::string up = folder_;
        while (!fs_.folderIsReadable(up) && parent_folder(fs_, up) != up) up = parent_folder(fs_, up);
        showFolder(up);
        return;
    }
    const std::vector<FolderEntry> entries = fs_.entries(folder_);
    int currentRow = -1;
    std::vector<FolderListEntry> folders = folderEntriesOf(folder_, entries, currentRow);
    unsigned parts = 0;
    // Compared by path only, since each row's texts and level follow from its path and place in
    // the chain.
    const bool sameFolders = std::equal(folders.begin(), folders.end(), folderEntries_.begin(), folderEntries_.end(),
                                        [](const FolderListEntry& a, const FolderListEntry& b) { return a.path == b.path; });
    if (!sameFolders) {
        folderEntries_ = std::move(folders);
        currentFolderRow_ = currentRow;
        parts |= Folders;
    }
    parts |= relistFiles(entries);
    // Called after relistFiles, so it reads the CSV that is chosen after relisting, or returns 0
    // when none is.
    parts |= renameColumns();
    if (parts) notify(parts);
}

void Form1Model::reportNoJapaneseFont() { setStatus({no_japanese_font_text(), 0, 0}); }

void Form1Model::chooseCsv(int row) {
    if (running_) return;
    // The previous choice is cleared first, so at most one CSV stays chosen.
    if (chosenCsvRow_ >= 0) csvFiles_[static_cast<std::size_t>(chosenCsvRow_)].chosen = false;
    chosenCsvRow_ = -1;
    // A CSV unchosen is no CSV chosen: the boxes keep what they show, and a
    // message that the one chosen before cannot be read is no longer true.
    if (row < 0 || row >= static_cast<int>(csvFiles_.size())) {
        if (statusSubject_ == StatusSubject::FailedCsv) setStatus({});
        notify(CsvChoice);
        return;
    }
    FileListEntry& csv = csvFiles_[static_cast<std::size_t>(row)];
    csv.chosen = true;
    chosenCsvRow_ = row;

    // The boxes are emptied before the read, so a CSV that cannot be read leaves every box blank
    // and unticked, with the error in the status line.
    columns_ = {};
    ColumnNames first;
    try {
        first = read_column_names(join_path(folder_, csv.name), kColumnNamesChunk, options_.quoted);
        clearFailedChoice();
    } catch (const FileError& e) {
        setStatus(run_message_line(e.message(), fs_.separator()), StatusSubject::FailedCsv);
    }
    // Names beyond the last box are dropped; each box a name reaches starts ticked and named.
    for (std::size_t c = 0; c < first.names.size() && c < columns_.size(); ++c) {
        // The CSV's own bytes, in its own encoding, decoded only to be shown.
        columns_[c] = {decode_for_display(first.names[c].text, first.encoding), first.names[c].cut, true, true};
    }
    notify(CsvChoice | Columns);
}

void Form1Model::setListChosen(int row, bool chosen) {
    if (running_ || row < 0 || row >= static_cast<int>(listFiles_.size())) return;
    listFiles_[static_cast<std::size_t>(row)].chosen = chosen;
    notify(ListChoices);
}

void Form1Model::setListRangeChosen(int first, int last, bool chosen) {
    if (running_) return;
    first = std::max(first, 0);
    // Clamped to the list: with 5 rows, the range -2..9 becomes 0..4; an empty list gives last -1,
    // and nothing happens.
    last = std::min(last, static_cast<int>(listFiles_.size()) - 1);
    if (first > last) return;
    for (int row = first; row <= last; ++row) listFiles_[static_cast<std::size_t>(row)].chosen = chosen;
    notify(ListChoices);
}

void Form1Model::setListsChosen(const std::vector<bool>& chosen) {
    if (running_) return;
    // Rows beyond the end of chosen become unchosen.
    for (std::size_t row = 0; row < listFiles_.size(); ++row) listFiles_[row].chosen = row < chosen.size() && chosen[row];
    notify(ListChoices);
}

void Form1Model::setColumnTicked(int column, bool ticked) {
    if (running_ || column < 0 || column > Km_Max) return;
    columns_[static_cast<std::size_t>(column)].ticked = ticked;
    notify(Columns);
}

void Form1Model::tickAllColumns(bool ticked) {
    if (running_) return;
    for (ColumnBox& box : columns_) box.ticked = ticked && box.named;
    notify(Columns);
}

void Form1Model::setHeaderOption(bool on) {
    if (running_) return;
    // Neither notified nor written to the settings; only runInputs reads it.
    headerOption_ = on;
}

void Form1Model::setFindOption(std::size_t option, bool on) {
    if (running_ || option >= kFindOptions.size()) return;
    // The pointer to member picks which bool of options_ this option is.
    bool& value = options_.*kFindOptions[option].member;
    // An unchanged value returns before any notice or settings write.
    if (value == on) return;
    value = on;
    unsigned parts = Options;
    // Only the quoted option changes how the first line is read, so only it names the boxes again.
    if (kFindOptions[option].member == &FindOptions::quoted) parts |= renameColumns();
    notify(parts);
    if (settings_) {
        // Written after the notice; a failed write is shown in the status line.
        const StatusLine problem = write_options(*settings_, options_);
        if (!problem.text.empty()) setStatus(problem);
    }
}

void Form1Model::rememberFolder() {
    if (settings_ && !folder_.empty()) write_folder(*settings_, folder_);  // closing: nothing is left to show a failure in
}

std::string Form1Model::title() const { return window_title(options_); }

std::string Form1Model::aboutText() const {
    return std::string(kTitle) + "\nCSV ファイルから、条件リストファイル（.lst）の条件に合う行を取り出します。\n\n設定の保存先:\n"
           + (settings_ ? settings_->place() : std::string("（保存しません）"));
}

RunInputs Form1Model::runInputs() const {
    RunInputs inputs;
    inputs.csvFolder = folder_;
    const int csvRow = chosenCsvRow_;
    if (csvRow >= 0) inputs.csvFileName = csvFiles_[static_cast<std::size_t>(csvRow)].name;
    inputs.listFolder = folder_;
    for (const FileListEntry& entry : listFiles_) inputs.listEntries.push_back({entry.name, entry.chosen});
    inputs.headerOption = headerOption_;
    inputs.options = options_;
    for (std::size_t c = 0; c < columns_.size(); ++c) inputs.columns[c] = columns_[c].ticked;
    return inputs;
}

RunOutcome Form1Model::start(const std::function<void()>& repaint) {
    if (running_) return RunOutcome::Done;  // a second Start during a run is input during it
    // The run works from these values, gathered before running_ is set.
    const RunInputs inputs = runInputs();
    running_ = true;
    stopRequested_ = false;
    notify(Running);
    RunOutcome outcome = RunOutcome::Failed;
    {
        // RunStatus lives only in this block, so it is gone before running_ is reset.
        RunStatus status(*this, repaint);
        try {
            // An exception leaves outcome as Failed, with its text in the status line.
            outcome = run_extraction(inputs, status);
        } catch (const std::exception& failure) {
            // Nothing may escape into the view's event handling; the user reads what went wrong.
            setStatus({failure.what(), 0, 0});
        }
    }
    // running_ must be false before refresh, which does nothing during a run.
    running_ = false;
    stopRequested_ = false;
    notify(Running);
    // The outputs are new files of the folder: the lists show them, the choices stay.
    refresh();
    return outcome;
}

void Form1Model::setStatus(const StatusLine& line, StatusSubject subject) {
    // Every call notifies Status, even when the line is unchanged.
    status_ = line;
    statusSubject_ = subject;
    notify(Status);
}

void Form1Model::clearFailedChoice() {
    // A folder shown or a CSV read: the message that a folder, a drive or a
    // CSV could not be opened speaks of a choice that no longer stands.
    if (statusSubject_ != StatusSubject::Other) setStatus({});
}

void Form1Model::notify(unsigned parts) {
    if (listener_) listener_(parts);
}

}  // namespace tovrik::form
