#pragma once
// What the main window Form1 does, without any toolkit: the drive, the folder
// and the files shown, the CSV and list files chosen, the column boxes named
// from the CSV's first line and ticked, the header option, the find options
// (the menu's ticks and the title), the run with its status and progress
// texts, the lists read again (after a run, on the user's asking, when files
// come and go) with the choices that still stand, and the settings kept for
// the user's next start.
// A view (the Qt window, the Win32 window) draws the controls from this model
// and passes the user's input and the system's change notices to it; the
// model tells the view what changed.
//
// Paths and names are the file system's bytes (see form/file_system.h); the
// texts to show (shown, captions, status) are UTF-8.

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "extract/extraction_run.h"
#include "extract/find_options.h"
#include "extract/limits.h"
#include "form/file_system.h"
#include "form/form1_settings.h"
#include "form/status_texts.h"

namespace tovrik::form {

// An entry of the folder list Dir1: the folders from the drive's root down to
// the current folder (open), then the current folder's subfolders.
struct FolderListEntry {
    std::string path;       // the folder, as the file system names it
    std::string text;       // what the entry shows: the root's path or the folder's name
    std::string shownPath;  // the whole path as shown (a tool tip)
    int level = 0;          // 0 for the root, one more each step down
    bool open = false;      // on the way down to the current folder, or the current folder itself
};

// A file of File1 or File2.
struct FileListEntry {
    std::string name;   // as the file system names it
    std::string shown;  // as shown
    bool chosen = false;
};

// A column box of Frame1: box c stands for CSV column c.
struct ColumnBox {
    std::string caption;  // the column's name from the CSV's first line, as shown; empty: none (or an empty name)
    bool cut = false;     // the name goes on beyond the caption
    bool ticked = false;
    bool named = false;   // the CSV's first line has this column (its name may be empty); false: caption empty
    bool operator==(const ColumnBox&) const = default;
};

// The order of File1's and File2's entries: as shown, then by the file
// system's bytes (two names may show alike).
bool listed_before(const FileListEntry& a, const FileListEntry& b);

// Of a folder's entries (one listing serves all three lists): the files
// whose names end in the extension (".csv"), in any letter case, sorted as
// shown; and the subfolders, sorted the same way.
std::vector<FileListEntry> files_with_extension(const std::vector<FolderEntry>& entries, const std::string& extension);
std::vector<FileListEntry> subfolders(const std::vector<FolderEntry>& entries);

// The drive (one of drives) that holds the folder: the longest one that is the
// folder itself or one of its parents; the folder's root when none is.
std::string drive_of_folder(const FileSystem& fs, const std::vector<std::string>& drives, const std::string& folder);

class Form1Model {
public:
    // What changed, for the view to draw again.
    enum Part : unsigned {
        Drive = 1u << 0,        // the drive shown
        Folders = 1u << 1,      // Dir1's entries and current folder
        CsvFiles = 1u << 2,     // File1's entries (and its choice with them)
        ListFiles = 1u << 3,    // File2's entries (and their choices with them)
        Columns = 1u << 4,      // the column boxes' captions and ticks
        Status = 1u << 5,       // the status line
        Running = 1u << 6,      // a run began or ended
        CsvChoice = 1u << 7,    // File1's choice alone; its entries are as they were
        ListChoices = 1u << 8,  // File2's choices alone; its entries are as they were
        Options = 1u << 9,      // the find options: the menu's ticks and the title
    };
    using Listener = std::function<void(unsigned parts)>;

    explicit Form1Model(const FileSystem& fs = native_file_system());

    void setListener(Listener listener) { listener_ = std::move(listener); }
    // How long a run goes on before the status line shows its progress.
    void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
    // Where the user's settings are kept: load reads them, they are written
    // as they change. Set before load; none (as in tests of other things):
    // every start has the defaults and nothing is kept.
    void useSettings(SettingsStore* store) { settings_ = store; }

    // The user's input. While a run goes on, all of it is dropped.

    // The window opens: the settings are read, the status line is empty (or
    // says that a setting could not be read), the folder is shown: the one
    // given, else the one shown last when it still exists, else the program's own.
    void load(const std::string& startFolder = std::string());
    // The user opens the drive list: the drives are read again, so that media
    // put in meanwhile show up. Otherwise they are read only when the model is
    // made: reading them checks every mount point, which a hung network
    // share would make wait, and a folder change must not.
    void listDrives();
    // The user chose a drive: its last folder shown (its root at first, or when
    // that folder is gone) is shown again.
    void chooseDrive(const std::string& drive);
    // The user moved the drive list's choice with a key while it is closed
    // (↑, ↓, Home, End, a letter) onto the drive in row of drives(): it is
    // chosen when it is ready; one that is not is passed over, as Explorer's
    // drive box passes it, for the next ready one beyond it the same way,
    // else the nearest ready one back toward the drive shown, so that the
    // keys go on past it. With none, the drive shown stays (told as Drive).
    void stepToDrive(int row);
    // Makes the folder current, as opening it in Dir1 does; a folder that cannot
    // be read leaves everything as it is, says so in the status line and gives false.
    bool openFolder(const std::string& folder);
    // Paths handed to the program, on its command line or dropped on the
    // window: the first decides the folder shown (itself when it is a folder,
    // else the one that holds it); of the files in that folder, the first CSV
    // is chosen as a click in File1 chooses it and the list files are chosen
    // besides those already chosen. Paths in other folders, further folders
    // and files the lists do not show are passed over. False when the folder
    // cannot be opened (the status line says so) or no path is given.
    bool openPaths(const std::vector<std::string>& paths);
    // The user chose a CSV in File1 (row -1: none). Choosing one names the column
    // boxes from its first line and ticks the named ones; unchoosing changes nothing else.
    void chooseCsv(int row);
    // The user chose or unchose list files in File2: one row, the rows first
    // to last (a view's selection range: the work is the range's, not the
    // list's), or every row.
    void setListChosen(int row, bool chosen);
    void setListRangeChosen(int first, int last, bool chosen);
    void setListsChosen(const std::vector<bool>& chosen);
    void setColumnTicked(int column, bool ticked);
    // 項目 menu: every named column box ticked (a box no column names stays
    // blank and unticked), or every box unticked.
    void tickAllColumns(bool ticked);
    void setHeaderOption(bool on);
    // The user ticked or unticked a find option (kFindOptions[option]): the
    // next run takes it, the title tells it, and it is kept. The quoted
    // option names the column boxes anew, as the CSV's first line then reads.
    void setFindOption(std::size_t option, bool on);
    // The window closes: the folder it shows is kept for the next start.
    void rememberFolder();

    // The shown folder is read again: on F5, a click on the open folder, and
    // when the system tells of files made, removed or renamed in it. Dir1's
    // subfolders and both file lists show what is there now; every choice
    // that still exists stays: the chosen CSV, the chosen list files, and the
    // column boxes of the CSV, its first line read again (a box keeps its
    // tick while its column is named; a column named anew is ticked, one no
    // longer named unticked and blank). A folder gone meanwhile gives way to
    // the nearest one above it that can be read. Only the parts that changed
    // are told; during a run nothing happens (the run reads the lists again
    // at its end).
    void refresh();

    // No font with Japanese letters is installed: the status line says so,
    // in English words too, which any font can show.
    void reportNoJapaneseFont();

    // Start: runs the extraction on what is chosen; the status line shows each
    // status and, once the run is older than the progress delay, its progress,
    // repaint being called after each such change so that the view shows it.
    // The folder is read again afterwards (refresh), its choices kept.
    RunOutcome start(const std::function<void()>& repaint = {});
    // The user closes the window during a run (repaint is how the view hears
    // of it): the run stops after the block it is at, gives RunOutcome::Stopped
    // and shows no status; the output it was writing is removed, those
    // already written stay. Outside a run nothing happens.
    void stopRun() {
        if (running_) stopRequested_ = true;
    }

    // What the run is given, gathered from the choices.
    RunInputs runInputs() const;

    // What the view draws.
    const std::vector<std::string>& drives() const { return drives_; }
    const std::string& drive() const { return drive_; }
    const std::string& folder() const { return folder_; }  // empty until one is shown
    const std::vector<FolderListEntry>& folderEntries() const { return folderEntries_; }
    int currentFolderRow() const { return currentFolderRow_; }
    const std::vector<FileListEntry>& csvFiles() const { return csvFiles_; }
    const std::vector<FileListEntry>& listFiles() const { return listFiles_; }
    int chosenCsvRow() const { return chosenCsvRow_; }
    const std::array<ColumnBox, Km_Max + 1>& columns() const { return columns_; }
    bool headerOption() const { return headerOption_; }
    const FindOptions& findOptions() const { return options_; }
    std::string title() const;
    // What ヘルプ → バージョン情報 shows: the program, its version and where its settings are kept.
    std::string aboutText() const;
    const std::string& status() const { return status_.text; }
    // The status with the place of the path it names, for a view to shorten
    // the path before the words that say why.
    const StatusLine& statusLine() const { return status_; }
    bool running() const { return running_; }

private:
    class RunStatus;

    // What the user chose in a folder, kept while other folders are shown.
    struct FolderChoices {
        std::string csv;                       // the chosen CSV's name; empty: none
        std::vector<std::string> lists;        // the chosen list files' names
        std::array<ColumnBox, Km_Max + 1> columns{};  // the boxes as they were, when csv is not empty
    };
    // What the status line's text is about: a later choice that succeeds
    // makes a failed choice's message untrue, and clears it.
    enum class StatusSubject { Other, FailedFolder, FailedCsv };

    bool showFolder(const std::string& target);
    // Dir1's entries for the folder: the chain down from its drive's root, then its subfolders.
    std::vector<FolderListEntry> folderEntriesOf(const std::string& folder, const std::vector<FolderEntry>& entries,
                                                 int& currentRow) const;
    // Lists both file lists from the folder's entries; the choices of names
    // still listed stay. Gives the parts that changed.
    unsigned relistFiles(const std::vector<FolderEntry>& entries);
    unsigned restoreChoices(const FolderChoices& choices);
    FolderChoices choicesMade() const;
    // Reads the chosen CSV's first line again: a box keeps its tick while its
    // column is named. Gives Columns when the boxes changed.
    unsigned renameColumns();
    void setStatus(const StatusLine& line, StatusSubject subject = StatusSubject::Other);
    // A choice succeeded: the message of a failed choice goes.
    void clearFailedChoice();
    void notify(unsigned parts);

    const FileSystem& fs_;
    Listener listener_;
    std::chrono::milliseconds progressDelay_{500};

    std::vector<std::string> drives_;  // as last read
    std::string drive_;
    std::map<std::string, std::string> driveFolders_;  // each drive's current folder: the last one shown on it
    std::map<std::string, FolderChoices> folderChoices_;  // the choices of each folder left, by its path
    std::string folder_;
    std::vector<FolderListEntry> folderEntries_;
    int currentFolderRow_ = -1;
    std::vector<FileListEntry> csvFiles_;  // sorted by listed_before; at most one chosen
    int chosenCsvRow_ = -1;                 // the row of csvFiles_ chosen, -1: none
    std::vector<FileListEntry> listFiles_;  // sorted by listed_before
    std::array<ColumnBox, Km_Max + 1> columns_{};
    bool headerOption_ = true;
    FindOptions options_;
    SettingsStore* settings_ = nullptr;
    StatusLine status_;
    StatusSubject statusSubject_ = StatusSubject::Other;
    bool running_ = false;
    bool stopRequested_ = false;
};

}  // namespace tovrik::form
