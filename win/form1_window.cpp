#include "win/form1_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "extract/text/utf16.h"
#include "win/layout.h"

namespace tovrik::win {

namespace {

constexpr COLORREF Form_Grey = RGB(128, 128, 128);
constexpr COLORREF Heading_Grey = RGB(224, 224, 224);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);

constexpr double Form_Font_Points = 9.0;
constexpr double Heading_Font_Points = 11.25;
constexpr double Status_Font_Points = 9.75;

int CALLBACK note_font(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool font_exists(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, note_font, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// ＭＳ Ｐゴシック where Windows has it, else a Japanese face it has.
const wchar_t* japanese_face() {
    static const wchar_t* face = [] {
        for (const wchar_t* candidate : {L"ＭＳ Ｐゴシック", L"MS PGothic", L"Meiryo UI", L"Yu Gothic UI", L"MS UI Gothic"}) {
            if (font_exists(candidate)) return candidate;
        }
        return L"MS Shell Dlg 2";
    }();
    return face;
}

HFONT make_font(double points, int dpi) {
    const int height = -static_cast<int>(points * dpi / 72.0 + 0.5);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, japanese_face());
}

bool is_user_input(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
           || (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_INPUT || message == WM_CONTEXTMENU
           || message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE;
}

int text_width(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// The first n UTF-16 units of text, one fewer rather than half a surrogate pair.
std::wstring whole_start(const std::wstring& text, std::size_t n) {
    n = std::min(n, text.size());
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return text.substr(0, n);
}

// The last n UTF-16 units of text, one fewer rather than half a surrogate pair.
std::wstring whole_end(const std::wstring& text, std::size_t n) {
    std::size_t from = text.size() - std::min(n, text.size());
    if (from > 0 && from < text.size() && text[from] >= 0xDC00 && text[from] <= 0xDFFF) ++from;
    return text.substr(from);
}

// The text as it is when it fits the width; otherwise the part between the
// path's first and last separator loses characters from its middle for a
// "…", so that the path's start, its last name and what follows stay.
std::wstring elide_path(HDC dc, const std::wstring& text, int width) {
    if (text_width(dc, text) <= width) return text;
    const std::size_t first = text.find(L'\\');
    const std::size_t last = text.rfind(L'\\');
    if (first == std::wstring::npos || last <= first) return text;
    const std::wstring head = text.substr(0, first + 1), tail = text.substr(last);
    const std::wstring middle = text.substr(first + 1, last - first - 1);
    for (std::size_t keep = middle.size(); keep-- > 0;) {
        const std::wstring shortened = head + whole_start(middle, keep / 2) + L"…" + whole_end(middle, keep - keep / 2) + tail;
        if (text_width(dc, shortened) <= width) return shortened;
    }
    return head + L"…" + tail;
}

// As much of the text's start as fits the width, with "…" after it (always so when cut).
std::wstring elide_end(HDC dc, const std::wstring& text, bool cut, int width) {
    if (!cut && text_width(dc, text) <= width) return text;
    // Only the start of a long name is ever measured.
    std::wstring shown = whole_start(text, 256);
    while (!shown.empty() && text_width(dc, shown + L"…") > width) shown = whole_start(shown, shown.size() - 1);
    return shown + L"…";
}

void add_tool(HWND toolTip, HWND owner, HWND control) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void set_tool_text(HWND toolTip, HWND owner, HWND control, const std::wstring& text) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace

Form1Window::Form1Window(std::vector<std::string> startPaths) : startPaths_(std::move(startPaths)) {
    formGrey_ = CreateSolidBrush(Form_Grey);
    headingGrey_ = CreateSolidBrush(Heading_Grey);
}

Form1Window::~Form1Window() {
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(formFont_), static_cast<HGDIOBJ>(headingFont_), static_cast<HGDIOBJ>(statusFont_),
                           static_cast<HGDIOBJ>(formGrey_), static_cast<HGDIOBJ>(headingGrey_)}) {
        if (object) DeleteObject(object);
    }
}

bool Form1Window::create(HINSTANCE instance, int show) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The program's icon (tovrik.rc), each size drawn for it rather than scaled.
    windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                      GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                        LR_DEFAULTCOLOR));
    windowClass.hbrBackground = formGrey_;
    windowClass.lpszClassName = Window_Class;
    RegisterClassExW(&windowClass);

    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);

    // No WS_CLIPCHILDREN: Frame1 draws only its edge and caption, the form paints its inside.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer{0, 0, twips_to_pixels(Inner_Width, dpi_), twips_to_pixels(Inner_Height, dpi_)};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    // WS_EX_ACCEPTFILES: files dropped on the window or any of its controls come as WM_DROPFILES.
    hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, Window_Class, Caption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, this);
    if (!hwnd_) return false;
    // The focused control shows its focus mark from the start, not only once
    // the keyboard is used: 開   始 has the focus, and Space or Enter starts a run.
    SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    ShowWindow(hwnd_, show);
    UpdateWindow(hwnd_);
    return true;
}

LRESULT CALLBACK Form1Window::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* window = static_cast<Form1Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        window->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<Form1Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return window ? window->handle(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT Form1Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        createControls();
        makeFonts();
        placeControls();
        model_.setListener([this](unsigned parts) { showModel(parts); });
        model_.load();
        if (!startPaths_.empty()) model_.openPaths(startPaths_);
        return 0;
    case WM_DROPFILES:
        openDroppedFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_COMMAND:
        if (!running_) onCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_VKEYTOITEM:
        // Enter on an entry of Dir1 opens it, as a double-click does.
        if (reinterpret_cast<HWND>(lParam) == dir1_ && LOWORD(wParam) == VK_RETURN) {
            openDir1Entry();
            return -2;
        }
        // With nothing chosen in File2 since it was listed, its focus mark
        // stands on the first row unchosen: the first ↓ chooses that row
        // instead of passing it by.
        if (reinterpret_cast<HWND>(lParam) == file2_ && LOWORD(wParam) == VK_DOWN && file2Untouched_
            && ListBox_GetSelCount(file2_) == 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
            const int row = std::max(0, ListBox_GetCaretIndex(file2_));
            ListBox_SetSel(file2_, TRUE, row);
            SendMessageW(file2_, LB_SETANCHORINDEX, row, 0);
            onCommand(Id_File2, LBN_SELCHANGE);
            return -2;
        }
        return -1;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        const auto control = reinterpret_cast<HWND>(lParam);
        const auto dc = reinterpret_cast<HDC>(wParam);
        if (control == label2_ || control == label3_) {
            SetTextColor(dc, Black);
            SetBkColor(dc, Heading_Grey);
            return reinterpret_cast<LRESULT>(headingGrey_);
        }
        if (control == check1_ || control == frame1_ || control == label1_ || control == command1_ || control == command2_) {
            SetTextColor(dc, White);
            SetBkColor(dc, Form_Grey);
            return reinterpret_cast<LRESULT>(formGrey_);
        }
        break;  // the column boxes keep the ordinary look of a check box
    }
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        makeFonts();
        placeControls();
        showStatus();
        return 0;
    }
    case WM_SETCURSOR:
        if (running_) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // During a run closing waits for the run to stop; start() then ends the program.
        if (running_) {
            closing_ = true;
            model_.stopRun();
        } else {
            DestroyWindow(hwnd_);
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) focused_ = GetFocus();
        break;  // DefWindowProc gives the window the focus, which WM_SETFOCUS passes on
    case WM_SETFOCUS:
        // The window's focus goes to a control: 開   始 at first, later the one that had it.
        SetFocus(focused_ && IsChild(hwnd_, focused_) ? focused_ : command1_);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void Form1Window::createControls() {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    auto make = [&](const wchar_t* kind, const wchar_t* text, DWORD style, int id) {
        return CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, hwnd_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    // Made in the focus order: Command1, Command2, Dir1, File1, Drive1, File2, Check1, km(0..43).
    command1_ = make(L"BUTTON", L"開   始", WS_TABSTOP | BS_PUSHBUTTON, Id_Command1);
    command2_ = make(L"BUTTON", L"終了", WS_TABSTOP | BS_PUSHBUTTON, Id_Command2);
    dir1_ = make(L"LISTBOX", L"", WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT | LBS_NOINTEGRALHEIGHT,
                 Id_Dir1);
    file1_ = make(L"LISTBOX", L"", WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, Id_File1);
    drive1_ = make(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, Id_Drive1);
    file2_ = make(L"LISTBOX", L"",
                  WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | LBS_NOINTEGRALHEIGHT,
                  Id_File2);
    check1_ = make(L"BUTTON", L"ＣＳＶファイルの１行目を無条件抽出する", WS_TABSTOP | BS_AUTOCHECKBOX, Id_Check1);
    for (int c = 0; c <= Km_Max; ++c) km_[c] = make(L"BUTTON", L"", WS_TABSTOP | BS_AUTOCHECKBOX, Id_Km0 + c);
    label2_ = make(L"STATIC", L"　　　CSVファイル", SS_LEFT | SS_NOPREFIX, Id_Label2);
    label3_ = make(L"STATIC", L"　　　リストファイル", SS_LEFT | SS_NOPREFIX, Id_Label3);
    // Made after the column boxes, so it lies below them.
    frame1_ = make(L"BUTTON", L"抽出項目選択", BS_GROUPBOX, Id_Frame1);
    label1_ = make(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, Id_Label1);

    // A themed check box or frame draws its text in the theme's colour; these are white on grey.
    SetWindowTheme(check1_, L"", L"");
    SetWindowTheme(frame1_, L"", L"");
    Button_SetCheck(check1_, BST_CHECKED);

    // The status line's whole text, and a column's whole name, as tool tips.
    toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance, nullptr);
    add_tool(toolTip_, hwnd_, label1_);
    for (HWND box : km_) add_tool(toolTip_, hwnd_, box);
}

void Form1Window::makeFonts() {
    for (HFONT* font : {&formFont_, &headingFont_, &statusFont_}) {
        if (*font) DeleteObject(*font);
    }
    formFont_ = make_font(Form_Font_Points, dpi_);
    headingFont_ = make_font(Heading_Font_Points, dpi_);
    statusFont_ = make_font(Status_Font_Points, dpi_);
    for (HWND control = GetWindow(hwnd_, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(formFont_), FALSE);
    }
    SendMessageW(label2_, WM_SETFONT, reinterpret_cast<WPARAM>(headingFont_), FALSE);
    SendMessageW(label3_, WM_SETFONT, reinterpret_cast<WPARAM>(headingFont_), FALSE);
    SendMessageW(label1_, WM_SETFONT, reinterpret_cast<WPARAM>(statusFont_), FALSE);
    SendMessageW(toolTip_, WM_SETFONT, reinterpret_cast<WPARAM>(statusFont_), FALSE);
}

void Form1Window::placeControls() {
    auto place = [this](HWND control, const Placement& at, int extraHeight = 0) {
        MoveWindow(control, twips_to_pixels(at.left, dpi_), twips_to_pixels(at.top, dpi_), twips_to_pixels(at.width, dpi_),
                   twips_to_pixels(at.height, dpi_) + extraHeight, TRUE);
    };
    place(command1_, Command1_Place);
    place(command2_, Command2_Place);
    place(check1_, Check1_Place);
    // A drop-down list's height is that of its list dropped down.
    place(drive1_, Drive1_Place, twips_to_pixels(2400, dpi_));
    place(dir1_, Dir1_Place);
    place(label2_, Label2_Place);
    place(file1_, File1_Place);
    place(label3_, Label3_Place);
    place(file2_, File2_Place);
    place(frame1_, Frame1_Place);
    for (int c = 0; c <= Km_Max; ++c) {
        const Placement box = km_place(c);
        place(km_[c], {Frame1_Place.left + box.left, Frame1_Place.top + box.top, box.width, box.height});
    }
    place(label1_, Label1_Place);
    SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, twips_to_pixels(Inner_Width, dpi_));
}

void Form1Window::onCommand(int id, int code) {
    if (id == Id_Command1 && code == BN_CLICKED) {
        start();
    } else if (id == Id_Command2 && code == BN_CLICKED) {
        DestroyWindow(hwnd_);
    } else if (id == Id_Check1 && code == BN_CLICKED) {
        model_.setHeaderOption(Button_GetCheck(check1_) == BST_CHECKED);
    } else if (id >= Id_Km0 && id <= Id_Km0 + Km_Max && code == BN_CLICKED) {
        model_.setColumnTicked(id - Id_Km0, Button_GetCheck(km_[id - Id_Km0]) == BST_CHECKED);
    } else if (id == Id_Drive1 && code == CBN_DROPDOWN) {
        showDrives();  // media put in meanwhile show up
    } else if (id == Id_Drive1 && code == CBN_SELENDOK) {
        const int row = ComboBox_GetCurSel(drive1_);
        const std::vector<std::string> drives = model_.drives();
        if (row >= 0 && row < static_cast<int>(drives.size())) model_.chooseDrive(drives[static_cast<std::size_t>(row)]);
        showDrives();
    } else if (id == Id_Dir1 && code == LBN_DBLCLK) {
        openDir1Entry();
    } else if (id == Id_File1 && code == LBN_SELCHANGE) {
        model_.chooseCsv(ListBox_GetCurSel(file1_));
    } else if (id == Id_File2 && code == LBN_SELCHANGE) {
        file2Untouched_ = false;
        std::vector<bool> chosen;
        for (int row = 0; row < ListBox_GetCount(file2_); ++row) chosen.push_back(ListBox_GetSel(file2_, row) > 0);
        model_.setListsChosen(chosen);
    }
}

void Form1Window::openDir1Entry() {
    const int row = ListBox_GetCurSel(dir1_);
    const auto& entries = model_.folderEntries();
    if (row < 0 || row >= static_cast<int>(entries.size())) return;
    if (!model_.openFolder(entries[static_cast<std::size_t>(row)].path)) ListBox_SetCurSel(dir1_, model_.currentFolderRow());
}

void Form1Window::start() {
    running_ = true;
    closing_ = false;
    endPressed_ = false;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    model_.start([this] { pumpDroppingInput(); });
    // Input made during the run and still waiting is dropped, not carried out after it.
    pumpDroppingInput();
    running_ = false;
    if (closing_) {
        DestroyWindow(hwnd_);  // the run has stopped: the program ends
        return;
    }
    POINT at;
    GetCursorPos(&at);
    SetCursorPos(at.x, at.y);  // the cursor shows again what it points at
}

bool Form1Window::isCloseRequest(const MSG& message) {
    switch (message.message) {
    case WM_SYSKEYDOWN:
        return message.wParam == VK_F4;  // Alt+F4
    case WM_NCLBUTTONDOWN:
        return message.wParam == HTCLOSE;  // the title bar's close button
    case WM_LBUTTONDOWN:
        endPressed_ = message.hwnd == command2_;
        return false;
    case WM_LBUTTONUP:
        // A click on 終了: pressed and released on it.
        return std::exchange(endPressed_, false) && message.hwnd == command2_;
    default:
        return false;
    }
}

void Form1Window::openDroppedFiles(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = running_ ? 0 : DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);  // dropped during a run: input dropped
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(utf8_of(std::wstring_view(path)));
    }
    DragFinish(drop);
    if (!paths.empty()) model_.openPaths(paths);
}

void Form1Window::pumpDroppingInput() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (is_user_input(message.message)) {
            // Closing the window is the one input a run takes: it stops the run.
            if (isCloseRequest(message)) {
                closing_ = true;
                model_.stopRun();
            }
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Form1Window::showModel(unsigned parts) {
    using Model = form::Form1Model;
    if (parts & Model::Drive) showDrives();
    if (parts & Model::Folders) showFolders();
    const bool sameFolder = shownFolder_ == model_.folder();
    if (parts & (Model::CsvFiles | Model::ListFiles)) shownFolder_ = model_.folder();
    if (parts & Model::CsvFiles) {
        const int top = sameFolder ? ListBox_GetTopIndex(file1_) : 0;
        showFiles(file1_, model_.csvFiles(), true);
        ListBox_SetTopIndex(file1_, top);
    }
    if (parts & Model::ListFiles) {
        const int top = sameFolder ? ListBox_GetTopIndex(file2_) : 0;
        showFiles(file2_, model_.listFiles(), false);
        ListBox_SetTopIndex(file2_, top);
    }
    if (parts & Model::Columns) showColumns();
    if (parts & Model::Status) showStatus();
}

void Form1Window::showDrives() {
    const std::vector<std::string> drives = model_.drives();
    SendMessageW(drive1_, WM_SETREDRAW, FALSE, 0);
    ComboBox_ResetContent(drive1_);
    int shown = -1;
    for (std::size_t row = 0; row < drives.size(); ++row) {
        ComboBox_AddString(drive1_, wide_of(drives[row]).c_str());
        if (drives[row] == model_.drive()) shown = static_cast<int>(row);
    }
    ComboBox_SetCurSel(drive1_, shown);
    SendMessageW(drive1_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(drive1_, nullptr, TRUE);
}

void Form1Window::showFolders() {
    SendMessageW(dir1_, WM_SETREDRAW, FALSE, 0);
    ListBox_ResetContent(dir1_);
    // Each level a little further in, less so when the levels are many, so deep
    // folders keep their names in view; the folders on the way down are open.
    const std::size_t indent = model_.currentFolderRow() >= 4 ? 1 : 2;
    for (const form::FolderListEntry& entry : model_.folderEntries()) {
        const std::wstring text = std::wstring(static_cast<std::size_t>(entry.level) * indent, L' ')
                                  + (entry.open ? L"▼ " : L"▷ ") + wide_of(entry.text);
        ListBox_AddString(dir1_, text.c_str());
    }
    const int current = model_.currentFolderRow();
    ListBox_SetCurSel(dir1_, current);
    // The current folder low in view with its first subfolder below it, the folders above it above.
    RECT room;
    GetClientRect(dir1_, &room);
    const int itemHeight = std::max(1, ListBox_GetItemHeight(dir1_, 0));
    const int visible = std::max(1, static_cast<int>((room.bottom - room.top) / itemHeight));
    ListBox_SetTopIndex(dir1_, std::max(0, current + 2 - visible));
    SendMessageW(dir1_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(dir1_, nullptr, TRUE);
}

namespace {

// Whether the list box shows exactly these entries, in this order.
bool shows_entries(HWND list, const std::vector<form::FileListEntry>& entries) {
    if (ListBox_GetCount(list) != static_cast<int>(entries.size())) return false;
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const int length = ListBox_GetTextLen(list, static_cast<int>(row));
        std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
        ListBox_GetText(list, static_cast<int>(row), text.data());
        text.resize(static_cast<std::size_t>(std::max(length, 0)));
        if (text != wide_of(entries[row].shown)) return false;
    }
    return true;
}

}  // namespace

void Form1Window::showFiles(HWND list, const std::vector<form::FileListEntry>& entries, bool single) {
    // A choice alone changes only the selection: the list stays, and with it
    // where a Shift range starts and the focus.
    if (shows_entries(list, entries)) {
        for (std::size_t row = 0; row < entries.size(); ++row) {
            const int at = static_cast<int>(row);
            if (single) {
                if (entries[row].chosen && ListBox_GetCurSel(list) != at) ListBox_SetCurSel(list, at);
            } else if ((ListBox_GetSel(list, at) > 0) != entries[row].chosen) {
                ListBox_SetSel(list, entries[row].chosen ? TRUE : FALSE, at);
            }
        }
        if (single && std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.chosen; }))
            ListBox_SetCurSel(list, -1);
        return;
    }
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListBox_ResetContent(list);
    if (list == file2_) file2Untouched_ = std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.chosen; });
    for (std::size_t row = 0; row < entries.size(); ++row) {
        ListBox_AddString(list, wide_of(entries[row].shown).c_str());
        if (!entries[row].chosen) continue;
        if (single) {
            ListBox_SetCurSel(list, static_cast<int>(row));
        } else {
            ListBox_SetSel(list, TRUE, static_cast<int>(row));
        }
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void Form1Window::showColumns() {
    HDC dc = GetDC(km_[0]);
    const HGDIOBJ before = SelectObject(dc, formFont_);
    RECT room;
    GetClientRect(km_[0], &room);
    // The caption's room: the box less its check mark and the gap after it.
    const int width = room.right - room.left - GetSystemMetrics(SM_CXMENUCHECK) - 6;
    for (std::size_t c = 0; c < km_.size(); ++c) {
        const form::ColumnBox& box = model_.columns()[c];
        const std::wstring name = wide_of(box.caption);
        const std::wstring caption = elide_end(dc, name, box.cut, width);
        SetWindowTextW(km_[c], caption.c_str());
        Button_SetCheck(km_[c], box.ticked ? BST_CHECKED : BST_UNCHECKED);
        set_tool_text(toolTip_, hwnd_, km_[c], caption == name ? std::wstring() : name + (box.cut ? L"…" : L""));
    }
    SelectObject(dc, before);
    ReleaseDC(km_[0], dc);
}

void Form1Window::showStatus() {
    statusText_ = wide_of(model_.status());
    HDC dc = GetDC(label1_);
    const HGDIOBJ before = SelectObject(dc, statusFont_);
    const int least = twips_to_pixels(Label1_Place.width, dpi_);
    const int most = twips_to_pixels(Label1_Right_Edge - Label1_Place.left, dpi_);
    const std::wstring shown = elide_path(dc, statusText_, most);
    const int width = std::clamp(text_width(dc, shown) + 2, least, most);
    SelectObject(dc, before);
    ReleaseDC(label1_, dc);

    SetWindowTextW(label1_, shown.c_str());
    SetWindowPos(label1_, nullptr, 0, 0, width, twips_to_pixels(Label1_Place.height, dpi_), SWP_NOMOVE | SWP_NOZORDER);
    set_tool_text(toolTip_, hwnd_, label1_, statusText_);
    // A run that repaints shows each status at once.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
}

}  // namespace tovrik::win
