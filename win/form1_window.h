#pragma once
// Form1 as a native Win32 window: it draws the window's model
// (form/form1_model.h) with the controls of Windows and passes the user's
// input to it.

#include <windows.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "extract/limits.h"
#include "form/form1_layout.h"
#include "form/form1_menu.h"
#include "form/form1_model.h"
#include "win/folder_watcher.h"
#include "win/registry_settings.h"
#include "win/shell_pictures.h"

namespace tovrik::win {

inline constexpr wchar_t kWindowClass[] = L"TovrikForm1";

// Control ids; a probe of the window finds its controls by them: the table's
// controls (form/form1_layout.h) from 101 in its order, km(i) at 200 + i.
inline constexpr int kFirstControlId = 101;
inline constexpr int kKmFirstId = 200;
// The menu bar's items, in form::menu_bar()'s order, menu by menu, from 300.
inline constexpr int kMenuFirstId = 300;
constexpr int id_of(form::Control control) { return kFirstControlId + control; }

class Form1Window {
public:
    // startPaths: paths handed to the program (form/form1_model.h, openPaths);
    // none: the program's own folder.
    explicit Form1Window(std::vector<std::string> startPaths);
    ~Form1Window();
    Form1Window(const Form1Window&) = delete;
    Form1Window& operator=(const Form1Window&) = delete;

    // Makes the window and shows it; false when Windows cannot.
    bool create(HINSTANCE instance, int show);
    HWND handle() const { return hwnd_; }
    // A key of the whole window, taken before the focused control sees it:
    // F5 reads the folder again. True when taken.
    bool takeWindowKey(const MSG& message);

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void createControls();
    void makeFonts();
    void placeControls();
    // Lays the window out again at the DPI: its size (at the suggested place,
    // else where it stands), fonts, controls, pictures and what they show.
    void applyDpi(int dpi, const RECT* suggested);
    void fitRowHeights();
    int textHeight(form::FontRole role) const;
    void drawFolderRow(const DRAWITEMSTRUCT& row);
    int folderTextLeft(int level) const;  // where a Dir1 row's name begins
    static LRESULT CALLBACK folderListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                DWORD_PTR window);
    void showFolderTip(LPARAM at);
    void drawDriveRow(const DRAWITEMSTRUCT& row);
    void onCommand(int id, int code);
    HMENU makeMenuBar();
    void chooseMenuItem(const form::MenuItem& item);
    void showOptions();
    void openDroppedFiles(HDROP drop);
    void openDir1Entry();
    void Command1_Click();
    void pumpDroppingInput();
    void endSession();
    void restoreFocus();
    bool isCloseRequest(const MSG& message);

    void showModel(unsigned parts);
    void showDrives();
    void showFolders();
    void showFiles(HWND list, const std::vector<form::FileListEntry>& entries, bool single);
    void showChoices(HWND list, const std::vector<form::FileListEntry>& entries, bool single);
    void chooseAllListFiles();
    void showColumns();
    void showStatus();
    void drawStatus();

    std::vector<std::string> startPaths_;
    RegistrySettings settings_;  // the find options and the folder shown last, kept for the user
    form::Form1Model model_;
    HMENU menuBar_ = nullptr;
    std::vector<const form::MenuItem*> menuItems_;  // by id - kMenuFirstId
    HWND hwnd_ = nullptr;
    HWND control(form::Control which) const { return controls_[which]; }
    HFONT font(form::FontRole role) const { return fonts_[static_cast<std::size_t>(role)]; }

    std::array<HWND, form::kControlCount> controls_{};  // by form::Control
    HWND toolTip_ = nullptr;
    std::array<HWND, Km_Max + 1> km_{};
    int dpi_ = 96;
    ShellPictures pictures_;   // at the size of a small icon at dpi_
    int folderIndent_ = 0;     // pixels of Dir1 for each level down
    int hoveredFolder_ = -1;   // the row of Dir1 under the pointer, whose path the tool tip shows; -1: none
    std::array<HFONT, 3> fonts_{};  // by form::FontRole
    HBRUSH formGrey_ = nullptr, headingGrey_ = nullptr;
    std::wstring statusText_;   // the whole status, the tool tip's text
    // During a run the status line is drawn at most every kStatusInterval.
    static constexpr std::chrono::milliseconds kStatusInterval{250};
    static constexpr UINT_PTR kStatusTimer = 1;
    // The folder watcher's message: wParam 0 for a change notice, read after
    // kSettleTime without another (a burst of them is read once), 1 to read it at once.
    static constexpr UINT kFolderChanged = WM_APP + 1;
    static constexpr UINT_PTR kSettleTimer = 2;
    static constexpr UINT kSettleTime = 150;  // milliseconds
    static constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // WS_EX_ACCEPTFILES: files dropped on the window or any of its controls come as WM_DROPFILES.
    static constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;
    std::chrono::steady_clock::time_point statusDrawnAt_{};
    bool statusHeldBack_ = false;  // the model's status is newer than the one drawn; kStatusTimer runs
    std::string shownFolder_;   // the folder the file lists show
    std::unique_ptr<FolderWatcher> watcher_;  // on the folder the model shows
    // The names File1 and File2 show, in their rows' order: a change of
    // choices alone is told apart from new rows without asking the lists.
    std::vector<std::string> file1Names_, file2Names_;
    // The user's choice in File1 or File2 is being passed to the model: the
    // lists show it already and are not set from the model again.
    bool forwardingChoices_ = false;
    bool closing_ = false;          // the user closed the window during a run
    bool sessionEnding_ = false;    // the user logs off or shuts down during a run: the run stops, the program ends
    bool endPressed_ = false;       // during a run, the left button went down on 終了
    bool file2Untouched_ = false;   // File2 listed anew with nothing chosen, its focus mark on the first row
    HWND focused_ = nullptr;        // the control that had the focus when the window was last deactivated
};

}  // namespace tovrik::win
