#include "win/form1_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "extract/platform/platform_files.h"
#include "extract/text/utf16.h"
#include "form/form1_layout.h"
#include "form/path_elision.h"
#include "win/dpi.h"
#include "win/focus_frame.h"
#include "win/frame_caption.h"
#include "win/japanese_font.h"
#include "win/list_rows.h"
#include "win/text_fitting.h"

namespace tovrik::win {

namespace {

using form::Background;
using form::ControlKind;
using form::kControls;
using form::twips_to_pixels;

constexpr COLORREF colour_of(form::Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// What Windows makes for each kind of control, less WS_TABSTOP, which the focus order gives.
struct WindowsControl {
    const wchar_t* windowClass;
    DWORD style;
};

WindowsControl windows_control(ControlKind kind) {
    constexpr DWORD list = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    switch (kind) {
    case ControlKind::CommandButton: return {L"BUTTON", BS_PUSHBUTTON};
    case ControlKind::CheckBox: return {L"BUTTON", BS_AUTOCHECKBOX};
    // Drive1 and Dir1 draw their rows themselves (WM_DRAWITEM), with the system's pictures.
    case ControlKind::DriveList: return {L"COMBOBOX", WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS};
    // Enter on an entry of Dir1 opens it (WM_VKEYTOITEM).
    case ControlKind::FolderList: return {L"LISTBOX", list | LBS_WANTKEYBOARDINPUT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS};
    case ControlKind::SingleFileList: return {L"LISTBOX", list};
    // The first ↓ in File2 chooses its first row (WM_VKEYTOITEM).
    case ControlKind::MultiFileList: return {L"LISTBOX", list | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT};
    case ControlKind::Heading: return {L"STATIC", SS_LEFT | SS_NOPREFIX};
    case ControlKind::Frame: return {L"BUTTON", BS_GROUPBOX};
    case ControlKind::StatusLine: return {L"STATIC", SS_LEFT | SS_NOPREFIX | SS_NOTIFY};  // SS_NOTIFY: its tool tip
    }
    return {L"STATIC", 0};
}

bool is_user_input(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
           || (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_INPUT || message == WM_CONTEXTMENU
           || message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE;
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
    formGrey_ = CreateSolidBrush(colour_of(form::kFormGrey));
    headingGrey_ = CreateSolidBrush(colour_of(form::kHeadingGrey));
}

Form1Window::~Form1Window() {
    for (HFONT made : fonts_) {
        if (made) DeleteObject(made);
    }
    for (HBRUSH made : {formGrey_, headingGrey_}) {
        if (made) DeleteObject(made);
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
    static_assert(form::kFormBackground == Background::FormGrey);
    windowClass.hbrBackground = formGrey_;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    // Made at the DPI of the main screen, where Windows puts a new window
    // first; then laid out again at that of the monitor it stands on.
    dpi_ = window_dpi(nullptr);
    pictures_.setSize(system_metric(SM_CXSMICON, dpi_));
    // No WS_CLIPCHILDREN: Frame1 draws only its edge and caption, the form paints its inside.
    // The menu bar lies above the inner area, which keeps the design's size: the window is higher by it.
    menuBar_ = makeMenuBar();
    const RECT outer = outer_rect(twips_to_pixels(form::kInnerWidth, dpi_), twips_to_pixels(form::kInnerHeight, dpi_),
                                  kWindowStyle, kWindowExStyle, dpi_, true);
    hwnd_ = CreateWindowExW(kWindowExStyle, kWindowClass, wide_of(form::kTitle).c_str(), kWindowStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr, menuBar_, instance,
                            this);
    if (!hwnd_) return false;
    if (const int own = window_dpi(hwnd_); own != dpi_) applyDpi(own, nullptr);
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
        watcher_ = std::make_unique<FolderWatcher>(hwnd_, kFolderChanged);
        model_.setListener([this](unsigned parts) { showModel(parts); });
        model_.useSettings(&settings_);
        model_.load();
        if (!startPaths_.empty()) model_.openPaths(startPaths_);
        return 0;
    case kFolderChanged:
        // A burst of notices (a program saving a file, a copy of many) is read once.
        if (wParam == 0) {
            SetTimer(hwnd_, kSettleTimer, kSettleTime, nullptr);
        } else {
            model_.refresh();
        }
        return 0;
    case WM_DROPFILES:
        openDroppedFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_COMMAND: {
        if (model_.running()) return 0;
        // Enter goes to the window as IDOK (it has no default button): on a
        // focused push button it clicks that button, as in a dialog.
        UINT id = LOWORD(wParam);
        const HWND focused = GetFocus();
        if (id == IDOK && HIWORD(wParam) == BN_CLICKED && focused && (SendMessageW(focused, WM_GETDLGCODE, 0, 0) &
                                                                      (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            id = static_cast<UINT>(GetDlgCtrlID(focused));
        onCommand(id, HIWORD(wParam));
        return 0;
    }
    case WM_VKEYTOITEM: {
        // Enter on an entry of Dir1 opens it, as a double-click does.
        if (reinterpret_cast<HWND>(lParam) == control(form::Dir1) && LOWORD(wParam) == VK_RETURN) {
            openDir1Entry();
            return -2;
        }
        // Ctrl+A in File2 chooses every list file: one range, however many rows.
        if (reinterpret_cast<HWND>(lParam) == control(form::File2) && LOWORD(wParam) == 'A' && GetKeyState(VK_CONTROL) < 0) {
            chooseAllListFiles();
            return -2;
        }
        // With nothing chosen in File2 since it was listed, its focus mark
        // stands on the first row unchosen: the first ↓ chooses that row
        // instead of passing it by.
        const HWND file2 = control(form::File2);
        if (reinterpret_cast<HWND>(lParam) == file2 && LOWORD(wParam) == VK_DOWN && file2Untouched_
            && ListBox_GetSelCount(file2) == 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
            const int row = std::max(0, ListBox_GetCaretIndex(file2));
            ListBox_SetSel(file2, TRUE, row);
            SendMessageW(file2, LB_SETANCHORINDEX, row, 0);
            onCommand(id_of(form::File2), LBN_SELCHANGE);
            return -2;
        }
        return -1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (id < kFirstControlId || id >= kFirstControlId + form::kControlCount) break;  // a column box: a plain check box
        const form::ControlLayout& layout = kControls[static_cast<std::size_t>(id - kFirstControlId)];
        // A push button draws its own face; the brush is for its corners, which are the form's.
        const Background background = layout.kind == ControlKind::CommandButton ? form::kFormBackground : layout.background;
        if (background == Background::Plain) break;
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, layout.text == form::TextColour::White ? kWhite : kBlack);
        if (background == Background::HeadingGrey) {
            SetBkColor(dc, colour_of(form::kHeadingGrey));
            return reinterpret_cast<LRESULT>(headingGrey_);
        }
        SetBkColor(dc, colour_of(form::kFormGrey));
        return reinterpret_cast<LRESULT>(formGrey_);
    }
    case WM_DPICHANGED:
        // Moved onto a monitor of another scale, or the scale changed.
        applyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_MEASUREITEM: {
        // Asked as Drive1 and Dir1 are made, before the fonts: fitRowHeights sets the heights that hold.
        auto* row = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        row->itemHeight = static_cast<UINT>(pictures_.size() + 1);
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* row = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (row->CtlID == static_cast<UINT>(id_of(form::Dir1))) drawFolderRow(*row);
        if (row->CtlID == static_cast<UINT>(id_of(form::Drive1))) drawDriveRow(*row);
        return TRUE;
    }
    case WM_TIMER:
        if (wParam == kStatusTimer) drawStatus();  // the latest status, held back during a run
        if (wParam == kSettleTimer) {
            KillTimer(hwnd_, kSettleTimer);
            model_.refresh();  // during a run nothing: the run reads the folder again at its end
        }
        return 0;
    case WM_SETCURSOR:
        if (model_.running()) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // During a run closing waits for the run to stop; start() then ends the program.
        if (model_.running()) {
            closing_ = true;
            model_.stopRun();
        } else {
            DestroyWindow(hwnd_);
        }
        return 0;
    case WM_QUERYENDSESSION:
        // Logging off or shutting down during a run stops it as closing the
        // window does (the output being written removed, the old ones kept);
        // the program then ends, before Windows ends it.
        if (model_.running()) endSession();
        return TRUE;
    case WM_ENDSESSION:
        if (wParam) {
            if (model_.running()) {
                endSession();
            } else {
                DestroyWindow(hwnd_);
            }
        }
        return 0;
    case WM_ACTIVATE:
        // The focus comes back to the control that had it when the window was
        // left, 開   始 at first. Activated while minimised, the window waits
        // for its restoring, which activates it again: a minimised window's
        // controls cannot take the focus.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && IsChild(hwnd_, focus)) focused_ = focus;
        } else if (!HIWORD(wParam)) {
            restoreFocus();
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (!IsIconic(hwnd_)) restoreFocus();
        return 0;
    case WM_DESTROY:
        model_.rememberFolder();  // where the next start opens
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void Form1Window::createControls() {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    auto make = [&](const wchar_t* kind, const std::wstring& text, DWORD style, int id) {
        return CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, hwnd_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    auto make_control = [&](form::Control which) {
        const form::ControlLayout& layout = kControls[which];
        const WindowsControl made = windows_control(layout.kind);
        const DWORD tabStop = layout.tabPosition == form::kNoTabStop ? 0 : WS_TABSTOP;
        controls_[which] = make(made.windowClass, wide_of(layout.caption), made.style | tabStop, id_of(which));
    };
    // Made in the focus order, which is Windows' Tab order; the column boxes
    // after those, and then the rest, so that Frame1 lies below its boxes.
    std::array<form::Control, form::kControlCount> order{};
    for (int i = 0; i < form::kControlCount; ++i) order[static_cast<std::size_t>(i)] = static_cast<form::Control>(i);
    std::stable_sort(order.begin(), order.end(), [](form::Control a, form::Control b) {
        const auto rank = [](form::Control c) {
            return kControls[c].tabPosition == form::kNoTabStop ? form::kKmFirstTabPosition : kControls[c].tabPosition;
        };
        return rank(a) < rank(b);
    });
    std::size_t next = 0;
    for (; next < order.size() && kControls[order[next]].tabPosition != form::kNoTabStop; ++next) make_control(order[next]);
    for (int c = 0; c <= Km_Max; ++c) km_[c] = make(L"BUTTON", L"", WS_TABSTOP | BS_AUTOCHECKBOX, kKmFirstId + c);
    for (; next < order.size(); ++next) make_control(order[next]);

    SetWindowSubclass(control(form::Dir1), folderListProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
    static_assert(form::kControls[form::Check1].text == form::TextColour::White);
    SetWindowSubclass(control(form::Check1), framing_focus, 0, static_cast<DWORD_PTR>(FocusFrame::Always));
    for (HWND box : km_) SetWindowSubclass(box, framing_focus, 0, static_cast<DWORD_PTR>(FocusFrame::WhenBlank));
    // A themed check box or frame draws its text in the theme's colour; these are white on grey.
    SetWindowTheme(control(form::Check1), L"", L"");
    SetWindowSubclass(control(form::Frame1), drawing_frame, 0, 0);
    Button_SetCheck(control(form::Check1), BST_CHECKED);

    // The status line's whole text, and a column's whole name, as tool tips.
    toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance, nullptr);
    add_tool(toolTip_, hwnd_, control(form::Label1));
    add_tool(toolTip_, hwnd_, control(form::Dir1));
    for (HWND box : km_) add_tool(toolTip_, hwnd_, box);
}

void Form1Window::makeFonts() {
    for (HFONT& font : fonts_) {
        if (font) DeleteObject(font);
    }
    for (const form::FontRole role : {form::FontRole::Form, form::FontRole::Heading, form::FontRole::Status}) {
        fonts_[static_cast<std::size_t>(role)] = make_font(form::font_points(role), dpi_);
    }
    static_assert(form::kKmFont == form::FontRole::Form);
    for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font(form::FontRole::Form)), FALSE);
    }
    for (int i = 0; i < form::kControlCount; ++i) {
        const form::FontRole role = kControls[static_cast<std::size_t>(i)].font;
        if (role != form::FontRole::Form) SendMessageW(controls_[static_cast<std::size_t>(i)], WM_SETFONT, reinterpret_cast<WPARAM>(font(role)), FALSE);
    }
    SendMessageW(toolTip_, WM_SETFONT, reinterpret_cast<WPARAM>(font(form::FontRole::Status)), FALSE);
    fitRowHeights();
}

int Form1Window::textHeight(form::FontRole role) const {
    HDC dc = GetDC(hwnd_);
    const HGDIOBJ before = SelectObject(dc, font(role));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, before);
    ReleaseDC(hwnd_, dc);
    return metrics.tmHeight;
}

void Form1Window::fitRowHeights() {
    // A row holds a picture, or a line of text and a pixel more when that is taller.
    const int height = std::max(textHeight(form::FontRole::Form) + 1, pictures_.size());
    SendMessageW(control(form::Dir1), LB_SETITEMHEIGHT, 0, height);
    SendMessageW(control(form::Drive1), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageW(control(form::Drive1), CB_SETITEMHEIGHT, 0, height);
}

void Form1Window::applyDpi(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    pictures_.setSize(system_metric(SM_CXSMICON, dpi_));
    // The inner area keeps its size in twips; the frame is as Windows draws it at the DPI.
    const RECT outer = outer_rect(twips_to_pixels(form::kInnerWidth, dpi_), twips_to_pixels(form::kInnerHeight, dpi_),
                                  kWindowStyle, kWindowExStyle, dpi_, true);
    RECT at;
    GetWindowRect(hwnd_, &at);
    if (suggested) at = *suggested;
    SetWindowPos(hwnd_, nullptr, at.left, at.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Where the frame Windows draws is not the one it gave at the DPI (wine
    // keeps the screen's), the inner area is set right by what it lacks.
    RECT inner;
    GetClientRect(hwnd_, &inner);
    const int wider = twips_to_pixels(form::kInnerWidth, dpi_) - (inner.right - inner.left);
    const int higher = twips_to_pixels(form::kInnerHeight, dpi_) - (inner.bottom - inner.top);
    if (wider != 0 || higher != 0) {
        SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left + wider, outer.bottom - outer.top + higher,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    makeFonts();
    placeControls();
    showDrives();
    showFolders();
    showColumns();
    drawStatus();
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Form1Window::placeControls() {
    auto place = [this](HWND child, const form::TwipsRect& at, int extraHeight = 0) {
        MoveWindow(child, twips_to_pixels(at.left, dpi_), twips_to_pixels(at.top, dpi_), twips_to_pixels(at.width, dpi_),
                   twips_to_pixels(at.height, dpi_) + extraHeight, TRUE);
    };
    for (int i = 0; i < form::kControlCount; ++i) {
        const form::ControlLayout& layout = kControls[static_cast<std::size_t>(i)];
        // A drop-down list's height is that of its list dropped down.
        place(controls_[static_cast<std::size_t>(i)], layout.place,
              layout.kind == ControlKind::DriveList ? twips_to_pixels(2400, dpi_) : 0);
    }
    for (int c = 0; c <= Km_Max; ++c) place(km_[c], form::km_place_in_window(c));
    SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, twips_to_pixels(form::kInnerWidth, dpi_));
}

HMENU Form1Window::makeMenuBar() {
    // Made from the one description, as the Qt window's is; "(&O)" marks the access keys alike.
    HMENU bar = CreateMenu();
    for (const form::Menu& menu : form::menu_bar()) {
        HMENU items = CreatePopupMenu();
        for (const form::MenuItem& item : menu.items) {
            const auto id = static_cast<UINT_PTR>(kMenuFirstId + static_cast<int>(menuItems_.size()));
            AppendMenuW(items, MF_STRING, id, wide_of(item.label).c_str());
            menuItems_.push_back(&item);
        }
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(items), wide_of(menu.title).c_str());
    }
    return bar;
}

void Form1Window::chooseMenuItem(const form::MenuItem& item) {
    switch (item.command) {
    case form::MenuCommand::FindOption:
        // A click ticks an unticked item and unticks a ticked one.
        model_.setFindOption(item.option, form::option_on_when_ticked(item, !form::menu_item_ticked(item, model_.findOptions())));
        break;
    case form::MenuCommand::TickAllColumns: model_.tickAllColumns(true); break;
    case form::MenuCommand::UntickAllColumns: model_.tickAllColumns(false); break;
    case form::MenuCommand::About:
        MessageBoxW(hwnd_, wide_of(model_.aboutText()).c_str(), L"バージョン情報", MB_OK | MB_ICONINFORMATION);
        break;
    }
}

void Form1Window::showOptions() {
    for (std::size_t i = 0; i < menuItems_.size(); ++i) {
        if (menuItems_[i]->command != form::MenuCommand::FindOption) continue;
        CheckMenuItem(menuBar_, kMenuFirstId + static_cast<UINT>(i),
                      MF_BYCOMMAND | (form::menu_item_ticked(*menuItems_[i], model_.findOptions()) ? MF_CHECKED : MF_UNCHECKED));
    }
    SetWindowTextW(hwnd_, wide_of(model_.title()).c_str());
}

void Form1Window::onCommand(int id, int code) {
    if (id >= kMenuFirstId && id < kMenuFirstId + static_cast<int>(menuItems_.size()) && code == 0) {
        chooseMenuItem(*menuItems_[static_cast<std::size_t>(id - kMenuFirstId)]);
    } else if (id == id_of(form::Command1) && code == BN_CLICKED) {
        Command1_Click();
    } else if (id == id_of(form::Command2) && code == BN_CLICKED) {
        DestroyWindow(hwnd_);
    } else if (id == id_of(form::Check1) && code == BN_CLICKED) {
        model_.setHeaderOption(Button_GetCheck(control(form::Check1)) == BST_CHECKED);
    } else if (id >= kKmFirstId && id <= kKmFirstId + Km_Max && code == BN_CLICKED) {
        model_.setColumnTicked(id - kKmFirstId, Button_GetCheck(km_[id - kKmFirstId]) == BST_CHECKED);
    } else if (id == id_of(form::Drive1) && code == CBN_DROPDOWN) {
        model_.listDrives();  // media put in meanwhile show up, and new labels
        pictures_.forgetDrives();
        showDrives();
    } else if (id == id_of(form::Drive1) && code == CBN_SELENDOK) {
        const int row = ComboBox_GetCurSel(control(form::Drive1));
        const std::vector<std::string>& drives = model_.drives();
        if (!ComboBox_GetDroppedState(control(form::Drive1))) {
            model_.stepToDrive(row);  // a key on the closed list: it goes on past a drive that is not ready
        } else if (row >= 0 && row < static_cast<int>(drives.size())) {
            model_.chooseDrive(drives[static_cast<std::size_t>(row)]);
        }
        showDrives();
    } else if (id == id_of(form::Dir1) && code == LBN_DBLCLK) {
        openDir1Entry();
    } else if (id == id_of(form::File1) && code == LBN_SELCHANGE) {
        forwardingChoices_ = true;
        model_.chooseCsv(ListBox_GetCurSel(control(form::File1)));
        forwardingChoices_ = false;
    } else if (id == id_of(form::File2) && code == LBN_SELCHANGE) {
        file2Untouched_ = false;
        // The chosen rows in one message, not one message a row.
        const HWND file2 = control(form::File2);
        std::vector<int> rows(static_cast<std::size_t>(std::max(0, ListBox_GetSelCount(file2))));
        if (!rows.empty()) rows.resize(static_cast<std::size_t>(std::max(0, ListBox_GetSelItems(file2, static_cast<int>(rows.size()), rows.data()))));
        std::vector<bool> chosen(model_.listFiles().size());
        for (const int row : rows) {
            if (row >= 0 && row < static_cast<int>(chosen.size())) chosen[static_cast<std::size_t>(row)] = true;
        }
        forwardingChoices_ = true;
        model_.setListsChosen(chosen);
        forwardingChoices_ = false;
    }
}

void Form1Window::chooseAllListFiles() {
    const HWND file2 = control(form::File2);
    const int count = ListBox_GetCount(file2);
    if (count <= 0) return;
    SendMessageW(file2, LB_SELITEMRANGEEX, 0, count - 1);
    onCommand(id_of(form::File2), LBN_SELCHANGE);
}

bool Form1Window::takeWindowKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_F5) return false;
    if (message.hwnd != hwnd_ && !IsChild(hwnd_, message.hwnd)) return false;
    model_.refresh();
    return true;
}

void Form1Window::openDir1Entry() {
    const HWND dir1 = control(form::Dir1);
    const int row = ListBox_GetCurSel(dir1);
    const auto& entries = model_.folderEntries();
    if (row < 0 || row >= static_cast<int>(entries.size())) return;
    if (!model_.openFolder(entries[static_cast<std::size_t>(row)].path)) ListBox_SetCurSel(dir1, model_.currentFolderRow());
}

void Form1Window::Command1_Click() {
    closing_ = false;
    endPressed_ = false;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    model_.start([this] { pumpDroppingInput(); });
    // Input made during the run and still waiting is dropped, not carried out after it.
    pumpDroppingInput();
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
        endPressed_ = message.hwnd == control(form::Command2);
        return false;
    case WM_LBUTTONUP:
        // A click on 終了: pressed and released on it.
        return std::exchange(endPressed_, false) && message.hwnd == control(form::Command2);
    default:
        return false;
    }
}

void Form1Window::openDroppedFiles(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = model_.running() ? 0 : DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);  // dropped during a run: input dropped
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(utf8_of(std::wstring_view(path)));
    }
    DragFinish(drop);
    if (!paths.empty()) model_.openPaths(paths);
}

void Form1Window::restoreFocus() {
    SetFocus(focused_ && IsChild(hwnd_, focused_) && IsWindowEnabled(focused_) ? focused_ : control(form::Command1));
}

void Form1Window::endSession() {
    closing_ = true;
    sessionEnding_ = true;
    model_.stopRun();
}

void Form1Window::pumpDroppingInput() {
    MSG message;
    // Once the session ends, messages wait: WM_ENDSESSION, after which Windows
    // may end the program at any moment, is taken only when the run has stopped.
    while (!sessionEnding_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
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
    // As the calls spell it: a folder "a." or "b " is watched, not "a" or "b".
    if (parts & (Model::Folders | Model::Drive)) watcher_->watch(model_.folder().empty() ? std::wstring() : platform::windows_path(model_.folder()));
    const bool sameFolder = shownFolder_ == model_.folder();
    if (parts & (Model::CsvFiles | Model::ListFiles)) shownFolder_ = model_.folder();
    if (parts & Model::CsvFiles) {
        const HWND file1 = control(form::File1);
        const int top = sameFolder ? ListBox_GetTopIndex(file1) : 0;
        showFiles(file1, model_.csvFiles(), true);
        ListBox_SetTopIndex(file1, top);
    } else if ((parts & Model::CsvChoice) && !forwardingChoices_) {
        showChoices(control(form::File1), model_.csvFiles(), true);
    }
    if (parts & Model::ListFiles) {
        const HWND file2 = control(form::File2);
        const int top = sameFolder ? ListBox_GetTopIndex(file2) : 0;
        showFiles(file2, model_.listFiles(), false);
        ListBox_SetTopIndex(file2, top);
    } else if ((parts & Model::ListChoices) && !forwardingChoices_) {
        showChoices(control(form::File2), model_.listFiles(), false);
    }
    if (parts & Model::Columns) showColumns();
    if (parts & Model::Options) showOptions();
    if (parts & Model::Status) showStatus();
    if (parts & Model::Running) {
        if (model_.running()) {
            statusDrawnAt_ = {};  // the run's first status shows at once
        } else if (statusHeldBack_) {
            drawStatus();  // the run's last status
        }
    }
}

void Form1Window::showDrives() {
    const HWND drive1 = control(form::Drive1);
    const std::vector<std::string>& drives = model_.drives();
    SendMessageW(drive1, WM_SETREDRAW, FALSE, 0);
    ComboBox_ResetContent(drive1);
    int shown = -1;
    for (std::size_t row = 0; row < drives.size(); ++row) {
        ComboBox_AddString(drive1, pictures_.drive(drives[row]).name.c_str());
        if (drives[row] == model_.drive()) shown = static_cast<int>(row);
    }
    ComboBox_SetCurSel(drive1, shown);
    // The list dropped down is wide enough for every drive's whole name.
    HDC dc = GetDC(drive1);
    const HGDIOBJ before = SelectObject(dc, font(form::FontRole::Form));
    int widest = 0;
    for (const std::string& drive : drives) widest = std::max(widest, text_width(dc, pictures_.drive(drive).name));
    SelectObject(dc, before);
    ReleaseDC(drive1, dc);
    widest += pictures_.size() + scaled(8, dpi_) + system_metric(SM_CXVSCROLL, dpi_);
    RECT face;
    GetWindowRect(drive1, &face);
    SendMessageW(drive1, CB_SETDROPPEDWIDTH, std::max(widest, static_cast<int>(face.right - face.left)), 0);
    SendMessageW(drive1, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(drive1, nullptr, TRUE);
}

void Form1Window::showFolders() {
    const HWND dir1 = control(form::Dir1);
    SendMessageW(dir1, WM_SETREDRAW, FALSE, 0);
    ListBox_ResetContent(dir1);
    RECT room;
    GetClientRect(dir1, &room);
    // Each level a picture's width further in; deep folders less, so that all
    // levels together take a third of the width at most and names stay in view.
    const int depth = std::max(1, model_.currentFolderRow() + 1);
    folderIndent_ = std::clamp(static_cast<int>(room.right - room.left) / 3 / depth, scaled(4, dpi_), std::max(scaled(4, dpi_), pictures_.size()));
    for (const form::FolderListEntry& entry : model_.folderEntries()) {
        const int row = ListBox_AddString(dir1, wide_of(entry.text).c_str());
        ListBox_SetItemData(dir1, row, (entry.level << 1) | (entry.open ? 1 : 0));
    }
    // The tool tip waits for the pointer to move onto one of the new rows.
    hoveredFolder_ = -1;
    set_tool_text(toolTip_, hwnd_, dir1, std::wstring());
    const int current = model_.currentFolderRow();
    ListBox_SetCurSel(dir1, current);
    // The current folder low in view with its first subfolder below it, the folders above it above.
    GetClientRect(dir1, &room);
    const int itemHeight = std::max(1, ListBox_GetItemHeight(dir1, 0));
    const int visible = std::max(1, static_cast<int>((room.bottom - room.top) / itemHeight));
    ListBox_SetTopIndex(dir1, std::max(0, current + 2 - visible));
    SendMessageW(dir1, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(dir1, nullptr, TRUE);
}

int Form1Window::folderTextLeft(int level) const {
    return scaled(2, dpi_) + level * folderIndent_ + pictures_.size() + scaled(4, dpi_);
}

LRESULT CALLBACK Form1Window::folderListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                  DWORD_PTR window) {
    // Dir1 takes Enter itself (LBS_WANTKEYBOARDINPUT sends it on as
    // WM_VKEYTOITEM, which opens the folder): the dialog manager would
    // otherwise take it first, for the default button.
    if (message == WM_GETDLGCODE && wParam == VK_RETURN) return DefSubclassProc(list, message, wParam, lParam) | DLGC_WANTMESSAGE;
    auto* self = reinterpret_cast<Form1Window*>(window);
    if (message == WM_MOUSEMOVE) self->showFolderTip(lParam);
    // Scrolled under a pointer that stays: another folder is under it now.
    if (message == WM_MOUSEWHEEL || message == WM_VSCROLL) {
        const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(list, &at);
        RECT inner;
        GetClientRect(list, &inner);
        if (PtInRect(&inner, at)) self->showFolderTip(MAKELPARAM(at.x, at.y));
        return result;
    }
    if (message == WM_LBUTTONDOWN) {
        // A click on the open folder, highlighted already, reads it again
        // (posted: the list is in the middle of its own click).
        const auto found = static_cast<DWORD>(SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam));
        const int row = HIWORD(found) == 0 ? LOWORD(found) : -1;
        if (row >= 0 && row == self->model_.currentFolderRow() && ListBox_GetCurSel(list) == row)
            PostMessageW(self->hwnd_, kFolderChanged, 1, 0);
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

void Form1Window::showFolderTip(LPARAM at) {
    // The folder under the pointer, its whole path: a name longer than Dir1 is wide shows whole there.
    const HWND dir1 = control(form::Dir1);
    const auto found = static_cast<DWORD>(SendMessageW(dir1, LB_ITEMFROMPOINT, 0, at));
    const auto& entries = model_.folderEntries();
    const int row = HIWORD(found) == 0 && LOWORD(found) < entries.size() ? LOWORD(found) : -1;
    if (row == hoveredFolder_) return;
    hoveredFolder_ = row;
    set_tool_text(toolTip_, hwnd_, dir1, row < 0 ? std::wstring() : wide_of(entries[static_cast<std::size_t>(row)].shownPath));
}

void Form1Window::drawFolderRow(const DRAWITEMSTRUCT& row) {
    if (row.itemID == static_cast<UINT>(-1)) {  // an empty list with the focus
        draw_row_focus(row.hDC, row);
        return;
    }
    const HGDIOBJ before = SelectObject(row.hDC, font(form::FontRole::Form));
    paint_row_ground(row.hDC, row);
    const auto data = static_cast<int>(row.itemData);
    const int level = data >> 1;
    const bool open = data & 1;
    const int size = pictures_.size();
    const int left = row.rcItem.left + scaled(2, dpi_) + level * folderIndent_;
    const int top = row.rcItem.top + (row.rcItem.bottom - row.rcItem.top - size) / 2;
    if (HICON picture = pictures_.folder(open)) DrawIconEx(row.hDC, left, top, picture, size, size, 0, nullptr, DI_NORMAL);
    draw_row_text(row.hDC, row, row.rcItem.left + folderTextLeft(level), row_text(row.hwndItem, row.itemID, false));
    draw_row_focus(row.hDC, row);
    SelectObject(row.hDC, before);
}

void Form1Window::drawDriveRow(const DRAWITEMSTRUCT& row) {
    const std::vector<std::string>& drives = model_.drives();
    const HGDIOBJ before = SelectObject(row.hDC, font(form::FontRole::Form));
    paint_row_ground(row.hDC, row);
    if (row.itemID < drives.size()) {
        const ShellPictures::Drive& drive = pictures_.drive(drives[row.itemID]);
        const int size = pictures_.size();
        const int left = row.rcItem.left + scaled(2, dpi_);
        const int top = row.rcItem.top + (row.rcItem.bottom - row.rcItem.top - size) / 2;
        if (drive.icon) DrawIconEx(row.hDC, left, top, drive.icon, size, size, 0, nullptr, DI_NORMAL);
        const int textLeft = left + size + scaled(4, dpi_);
        const std::wstring name = row_text(row.hwndItem, row.itemID, true);
        draw_row_text(row.hDC, row, textLeft, fit_drive_name(row.hDC, name, row.rcItem.right - textLeft - scaled(2, dpi_)));
    }
    draw_row_focus(row.hDC, row);
    SelectObject(row.hDC, before);
}

void Form1Window::showFiles(HWND list, const std::vector<form::FileListEntry>& entries, bool single) {
    std::vector<std::string>& shownNames = single ? file1Names_ : file2Names_;
    const bool sameNames = std::equal(shownNames.begin(), shownNames.end(), entries.begin(), entries.end(),
                                      [](const std::string& name, const form::FileListEntry& e) { return name == e.name; });
    // A choice alone changes only the selection: the list stays, and with it
    // where a Shift range starts and the focus.
    if (sameNames) {
        showChoices(list, entries, single);
        return;
    }
    // The same folder listed anew: the focus mark stays on its file.
    const int caret = ListBox_GetCaretIndex(list);
    const std::string caretName = caret >= 0 && caret < static_cast<int>(shownNames.size()) ? shownNames[static_cast<std::size_t>(caret)] : std::string();
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListBox_ResetContent(list);
    shownNames.clear();
    shownNames.reserve(entries.size());
    // Room for every row at once, rather than growing row by row.
    SendMessageW(list, LB_INITSTORAGE, entries.size(), static_cast<LPARAM>(entries.size() * 32 * sizeof(wchar_t)));
    if (list == control(form::File2)) file2Untouched_ = std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.chosen; });
    int caretRow = -1;
    for (std::size_t row = 0; row < entries.size(); ++row) {
        ListBox_AddString(list, wide_of(entries[row].shown).c_str());
        shownNames.push_back(entries[row].name);
        if (!caretName.empty() && entries[row].name == caretName) caretRow = static_cast<int>(row);
    }
    showChoices(list, entries, single);
    if (caretRow >= 0 && !single) ListBox_SetCaretIndex(list, caretRow);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void Form1Window::showChoices(HWND list, const std::vector<form::FileListEntry>& entries, bool single) {
    if (single) {
        const int chosen = model_.chosenCsvRow();
        if (ListBox_GetCurSel(list) != chosen) ListBox_SetCurSel(list, chosen);
        return;
    }
    // Unchosen all, then each run of chosen rows as one range: a few messages however many rows.
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    for (std::size_t row = 0; row < entries.size();) {
        if (!entries[row].chosen) {
            ++row;
            continue;
        }
        std::size_t last = row;
        while (last + 1 < entries.size() && entries[last + 1].chosen) ++last;
        SendMessageW(list, LB_SELITEMRANGEEX, row, static_cast<LPARAM>(last));
        row = last + 1;
    }
}

void Form1Window::showColumns() {
    HDC dc = GetDC(km_[0]);
    const HGDIOBJ before = SelectObject(dc, font(form::kKmFont));
    RECT room;
    GetClientRect(km_[0], &room);
    // The caption's room: the box less its check mark and the gap after it.
    const int width = room.right - room.left - system_metric(SM_CXMENUCHECK, dpi_) - scaled(6, dpi_);
    for (std::size_t c = 0; c < km_.size(); ++c) {
        const form::ColumnBox& box = model_.columns()[c];
        const std::wstring name = wide_of(box.caption);
        const std::wstring caption = elide_end(dc, name, box.cut, width);
        SetWindowTextW(km_[c], without_mnemonics(caption).c_str());
        Button_SetCheck(km_[c], box.ticked ? BST_CHECKED : BST_UNCHECKED);
        set_tool_text(toolTip_, hwnd_, km_[c], caption == name ? std::wstring() : name + (box.cut ? L"…" : L""));
    }
    SelectObject(dc, before);
    ReleaseDC(km_[0], dc);
}

void Form1Window::showStatus() {
    // During a run the status changes every few MB read: it is drawn at most
    // a few times a second, a status held back when its time comes or the
    // run ends (showModel), whichever is first.
    if (model_.running()) {
        const auto since = std::chrono::steady_clock::now() - statusDrawnAt_;
        if (since < kStatusInterval) {
            if (!statusHeldBack_) {
                statusHeldBack_ = true;
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kStatusInterval - since);
                SetTimer(hwnd_, kStatusTimer, static_cast<UINT>(wait.count()), nullptr);
            }
            return;
        }
    }
    drawStatus();
}

void Form1Window::drawStatus() {
    if (statusHeldBack_) KillTimer(hwnd_, kStatusTimer);
    statusHeldBack_ = false;
    statusDrawnAt_ = std::chrono::steady_clock::now();
    const form::StatusLine& status = model_.statusLine();
    statusText_ = wide_of(status.text);
    const HWND label1 = control(form::Label1);
    const form::TwipsRect place = kControls[form::Label1].place;
    HDC dc = GetDC(label1);
    const HGDIOBJ before = SelectObject(dc, font(kControls[form::Label1].font));
    const int least = twips_to_pixels(place.width, dpi_);
    const int most = twips_to_pixels(form::kLabel1RightEdge - place.left, dpi_);
    const std::wstring shown =
        elide_status(dc, statusText_, form::utf16_length(status.text, status.pathStart), form::utf16_length(status.text, status.pathEnd), most);
    const int width = std::clamp(text_width(dc, shown) + 2, least, most);
    SelectObject(dc, before);
    ReleaseDC(label1, dc);

    // Only the status line is drawn again: Label1 where it was and where it is
    // now, the form showing where a shorter text leaves it. A run draws at
    // once, as it does not wait for the window's messages.
    RECT line;
    GetWindowRect(label1, &line);
    SetWindowTextW(label1, shown.c_str());
    SetWindowPos(label1, nullptr, 0, 0, width, twips_to_pixels(place.height, dpi_), SWP_NOMOVE | SWP_NOZORDER);
    RECT now;
    GetWindowRect(label1, &now);
    UnionRect(&line, &line, &now);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&line), 2);
    set_tool_text(toolTip_, hwnd_, label1, statusText_);
    RedrawWindow(hwnd_, &line, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace tovrik::win
