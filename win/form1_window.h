#pragma once
// Form1 as a native Win32 window: it draws the window's model
// (form/form1_model.h) with the controls of Windows and passes the user's
// input to it.

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "extract/limits.h"
#include "form/form1_model.h"

namespace tovrik::win {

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

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void createControls();
    void makeFonts();
    void placeControls();
    void onCommand(int id, int code);
    void openDroppedFiles(HDROP drop);
    void openDir1Entry();
    void start();
    void pumpDroppingInput();
    bool isCloseRequest(const MSG& message);

    void showModel(unsigned parts);
    void showDrives();
    void showFolders();
    void showFiles(HWND list, const std::vector<form::FileListEntry>& entries, bool single);
    void showColumns();
    void showStatus();

    std::vector<std::string> startPaths_;
    form::Form1Model model_;
    HWND hwnd_ = nullptr;
    HWND command1_ = nullptr, command2_ = nullptr, check1_ = nullptr, drive1_ = nullptr, dir1_ = nullptr;
    HWND label2_ = nullptr, file1_ = nullptr, label3_ = nullptr, file2_ = nullptr, frame1_ = nullptr, label1_ = nullptr;
    HWND toolTip_ = nullptr;
    std::array<HWND, Km_Max + 1> km_{};
    int dpi_ = 96;
    HFONT formFont_ = nullptr, headingFont_ = nullptr, statusFont_ = nullptr;
    HBRUSH formGrey_ = nullptr, headingGrey_ = nullptr;
    std::wstring statusText_;   // the whole status, the tool tip's text
    std::string shownFolder_;   // the folder the file lists show
    bool running_ = false;
    bool closing_ = false;          // the user closed the window during a run
    bool endPressed_ = false;       // during a run, the left button went down on 終了
    bool file2Untouched_ = false;   // File2 listed anew with nothing chosen, its focus mark on the first row
    HWND focused_ = nullptr;        // the control that had the focus when the window was last deactivated
};

}  // namespace tovrik::win
