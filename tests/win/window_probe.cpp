// Reads what Tovrik's window shows, as a user sees it, from outside the
// program: the window found by its class (its caption names the find options
// in force), then
//   window_probe size        its inner size in pixels and the screen's DPI
//   window_probe text ID     the text of its control ID (UTF-8)
//   window_probe layout [DPI] each control's place against the window's
//                            description (form/form1_layout.h) at DPI (the
//                            screen's): the ones that differ, exit status 1 if any
//   window_probe dpi DPI     tells the window its monitor's DPI is now DPI (WM_DPICHANGED)
//   window_probe row-height ID  the height of a row of list box ID
//   window_probe picture ID  how many pixels have a colour, not a grey, in
//                            the first row in view not chosen of list box ID:
//                            a picture drawn there shows
//   window_probe tip         the text of the window's tool tip that shows
//   window_probe caption ID  the caption of button ID as Windows draws it:
//                            "&&" as "&", a lone "&" not at all (it marks a
//                            mnemonic, whose letter is underlined)
//   window_probe focus       the id of the control that has the focus (0: none)
//   window_probe rows ID     the rows of list box or drop-down list ID, "* " before a chosen one
//   window_probe edge ID     of the pixels on the screen along the top and
//                            bottom edges of control ID's right half, how many
//                            differ from the colour most of them have: a
//                            focus mark drawn around the control shows there
//   window_probe caption-colour ID  of the pixels on the screen above the top
//                            edge of group box ID (its caption's upper half),
//                            how many are near white and how many near black:
//                            "white N black M"
//   window_probe row-under ID  the text of the row of list box ID under the pointer
//   window_probe end-session what Windows sends when the user logs off: the
//                            answer to WM_QUERYENDSESSION, then WM_ENDSESSION
//   window_probe title       the window's caption
//   window_probe screenshot FILE  the screen where the window and its open
//                            menu stand, as a 24-bit BMP file
// and, with no window, what Explorer shows of a program file:
//   window_probe file EXE    its icons' count, then its product name, description and version
// or another program's window, found by its caption alone:
//   window_probe texts CAPTION  the text of each of its visible controls, one a line
// or another program holding a file open, as a spreadsheet holds a CSV it shows:
//   window_probe hold FILE SHARE STOP
//                            opens FILE for reading and writing, shared as
//                            SHARE says (none, read, read-write or
//                            read-write-delete), writes "held" and keeps it
//                            open until the file STOP exists (a minute at most)
// or a folder made as any program may make it:
//   window_probe make-folder PATH  makes the folder PATH (a \\?\ path keeps a name
//                            that ends in a dot or a space); exit status 1 when it cannot
// Exit status 2 when the window (or the file's version details) is not there.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "form/form1_layout.h"

namespace {

void write_out(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    bytes += '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Whether the control stands where the description puts it, at the screen's DPI.
bool stands_at(HWND window, int id, const wchar_t* name, const tovrik::form::TwipsRect& twips, int dpi, bool heightToo,
               bool growing = false) {
    using tovrik::form::twips_to_pixels;
    const HWND control = GetDlgItem(window, id);
    if (!control) {
        write_out(std::wstring(name) + L": missing");
        return false;
    }
    RECT at;
    GetWindowRect(control, &at);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&at), 2);
    // The status line grows to the right with its text, up to its right edge.
    const int width = at.right - at.left, least = twips_to_pixels(twips.width, dpi);
    const bool widthFits = growing ? width >= least && width <= twips_to_pixels(tovrik::form::kLabel1RightEdge - twips.left, dpi)
                                   : width == least;
    const bool same = at.left == twips_to_pixels(twips.left, dpi) && at.top == twips_to_pixels(twips.top, dpi) && widthFits
                      && (!heightToo || at.bottom - at.top == twips_to_pixels(twips.height, dpi));
    if (!same) {
        write_out(std::wstring(name) + L": " + std::to_wstring(at.left) + L"," + std::to_wstring(at.top) + L" "
                  + std::to_wstring(at.right - at.left) + L"x" + std::to_wstring(at.bottom - at.top));
    }
    return same;
}

// The colours of a rectangle of the screen, as it shows them, row by row.
std::vector<COLORREF> screen_pixels(const RECT& at) {
    const int width = at.right - at.left, height = at.bottom - at.top;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ before = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, screen, at.left, at.top, SRCCOPY);
    GdiFlush();
    const auto* pixel = static_cast<const COLORREF*>(bits);
    std::vector<COLORREF> pixels(pixel, pixel + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SelectObject(memory, before);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// How many pixels of the top and bottom rows of the control's right half
// differ from the colour most of them have.
int edge_marks(HWND control) {
    RECT inner;
    GetClientRect(control, &inner);
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&inner), 2);
    const int width = inner.right - inner.left, height = inner.bottom - inner.top;
    if (width < 2 || height < 2) return 0;
    const std::vector<COLORREF> pixels = screen_pixels(inner);
    std::vector<COLORREF> edge;
    for (const int row : {0, height - 1}) {
        for (int x = width / 2; x < width; ++x) edge.push_back(pixels[static_cast<std::size_t>(row * width + x)] & 0xFFFFFF);
    }
    std::map<COLORREF, int> counts;
    for (const COLORREF colour : edge) ++counts[colour];
    int most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    return static_cast<int>(edge.size()) - most;
}

// Of the rows of the control's top above the first one that its edge
// crosses (most of its pixels not of the first row's colour, the ground),
// how many pixels are near white and how many near black.
std::wstring caption_colours(HWND control) {
    RECT inner;
    GetClientRect(control, &inner);
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&inner), 2);
    const int width = inner.right - inner.left, height = std::min<int>(inner.bottom - inner.top, 64);
    if (width < 2 || height < 2) return L"white 0 black 0";
    inner.bottom = inner.top + height;
    const std::vector<COLORREF> pixels = screen_pixels(inner);
    std::map<COLORREF, int> counts;
    for (int x = 0; x < width; ++x) ++counts[pixels[static_cast<std::size_t>(x)] & 0xFFFFFF];
    COLORREF ground = 0;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) std::tie(ground, most) = std::make_pair(colour, count);
    }
    int white = 0, black = 0;
    for (int y = 0; y < height; ++y) {
        int other = 0;
        for (int x = 0; x < width; ++x) other += (pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF) != ground;
        if (other * 2 > width) break;  // the edge
        for (int x = 0; x < width; ++x) {
            const COLORREF pixel = pixels[static_cast<std::size_t>(y * width + x)];
            const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
            if (std::min({red, green, blue}) >= 224) ++white;
            if (std::max({red, green, blue}) <= 48) ++black;
        }
    }
    return L"white " + std::to_wstring(white) + L" black " + std::to_wstring(black);
}

// How many pixels of row ROW of list box LIST have a colour rather than a
// grey: a picture drawn there shows, its text and ground do not.
int coloured_pixels(HWND list, int row) {
    RECT at;
    if (SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&at)) == LB_ERR) return -1;
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&at), 2);
    int coloured = 0;
    for (const COLORREF pixel : screen_pixels(at)) {
        const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
        if (std::max({red, green, blue}) - std::min({red, green, blue}) > 40) ++coloured;
    }
    return coloured;
}

// The text of the program's tool tip that shows, or nothing.
std::wstring shown_tip(HWND window) {
    struct Search {
        DWORD process = 0;
        std::wstring text;
    } search;
    GetWindowThreadProcessId(window, &search.process);
    EnumWindows(
        [](HWND tip, LPARAM data) -> BOOL {
            auto& found = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(tip, &owner);
            wchar_t kind[64] = L"";
            GetClassNameW(tip, kind, 64);
            // The class may come with comctl32's version in front of its name.
            const std::wstring name = kind;
            const std::wstring tips = L"tooltips_class32";
            if (owner != found.process || !IsWindowVisible(tip) || name.size() < tips.size()
                || _wcsicmp(name.c_str() + name.size() - tips.size(), tips.c_str()) != 0)
                return TRUE;
            // WM_GETTEXT itself: GetWindowText gives another program's window its caption, not the tip.
            wchar_t text[1024] = L"";
            DWORD_PTR length = 0;
            SendMessageTimeoutW(tip, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &length);
            found.text.assign(text, std::min<std::size_t>(length, 1023));
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
}

// Tells the window that its DPI is now dpi, as Windows does when it is moved
// onto a monitor of another scale: WM_DPICHANGED, whose suggested rectangle
// is put in the window's own process, as Windows' is.
bool change_dpi(HWND window, int dpi) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    const HANDLE target = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process);
    if (!target) return false;
    RECT suggested;
    GetWindowRect(window, &suggested);
    void* remote = VirtualAllocEx(target, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool sent = remote && WriteProcessMemory(target, remote, &suggested, sizeof suggested, nullptr);
    DWORD_PTR answer = 0;
    sent = sent && SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote),
                                       SMTO_NORMAL, 10000, &answer);
    if (remote) VirtualFreeEx(target, remote, 0, MEM_RELEASE);
    CloseHandle(target);
    return sent;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wcscmp(argv[1], L"file") == 0) {
        write_out(std::to_wstring(ExtractIconExW(argv[2], -1, nullptr, nullptr, 0)));
        DWORD unused = 0;
        const DWORD size = GetFileVersionInfoSizeW(argv[2], &unused);
        if (size == 0) return 2;
        std::wstring details(size / sizeof(wchar_t) + 1, L'\0');
        if (!GetFileVersionInfoW(argv[2], 0, size, details.data())) return 2;
        for (const wchar_t* name : {L"ProductName", L"FileDescription", L"FileVersion"}) {
            void* value = nullptr;
            UINT length = 0;
            const std::wstring key = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
            if (!VerQueryValueW(details.data(), key.c_str(), &value, &length)) return 2;
            write_out(static_cast<const wchar_t*>(value));
        }
        return 0;
    }
    if (argc >= 5 && std::wcscmp(argv[1], L"hold") == 0) {
        DWORD share = 0;
        if (std::wcscmp(argv[3], L"read") == 0) share = FILE_SHARE_READ;
        else if (std::wcscmp(argv[3], L"read-write") == 0) share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        else if (std::wcscmp(argv[3], L"read-write-delete") == 0) share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        else if (std::wcscmp(argv[3], L"none") != 0) return 1;
        const HANDLE held = CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
        if (held == INVALID_HANDLE_VALUE) return 2;
        write_out(L"held");
        for (int waited = 0; waited < 60000 && GetFileAttributesW(argv[4]) == INVALID_FILE_ATTRIBUTES; waited += 50) Sleep(50);
        CloseHandle(held);
        return 0;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"make-folder") == 0) return CreateDirectoryW(argv[2], nullptr) ? 0 : 1;
    if (argc >= 3 && std::wcscmp(argv[1], L"texts") == 0) {
        const HWND other = FindWindowW(nullptr, argv[2]);
        if (!other) return 2;
        EnumChildWindows(
            other,
            [](HWND control, LPARAM) -> BOOL {
                if (!IsWindowVisible(control)) return TRUE;
                std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
                text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
                if (!text.empty()) write_out(text);
                return TRUE;
            },
            0);
        return 0;
    }
    const HWND window = FindWindowW(L"TovrikForm1", nullptr);
    if (!window) return 2;
    if (argc >= 2 && std::wcscmp(argv[1], L"title") == 0) {
        std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
        title.resize(static_cast<std::size_t>(GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
        write_out(title);
        return 0;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"screenshot") == 0) {
        RECT at;
        GetWindowRect(window, &at);
        // An open menu may reach below or beside the window.
        if (const HWND menu = FindWindowW(L"#32768", nullptr); menu && IsWindowVisible(menu)) {
            RECT open;
            GetWindowRect(menu, &open);
            UnionRect(&at, &at, &open);
        }
        const std::vector<COLORREF> pixels = screen_pixels(at);
        const int width = at.right - at.left, height = at.bottom - at.top;
        const int stride = (width * 3 + 3) & ~3;
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER info{};
        info.biSize = sizeof info;
        info.biWidth = width;
        info.biHeight = -height;  // top row first
        info.biPlanes = 1;
        info.biBitCount = 24;
        info.biCompression = BI_RGB;
        file.bfType = 0x4D42;  // "BM"
        file.bfOffBits = sizeof file + sizeof info;
        file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
        std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
        bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
        for (int y = 0; y < height; ++y) {
            std::string row(static_cast<std::size_t>(stride), '\0');
            for (int x = 0; x < width; ++x) {
                const COLORREF pixel = pixels[static_cast<std::size_t>(y * width + x)];
                row[static_cast<std::size_t>(x * 3)] = static_cast<char>(pixel & 0xFF);  // the DIB's blue, green, red
                row[static_cast<std::size_t>(x * 3 + 1)] = static_cast<char>(pixel >> 8 & 0xFF);
                row[static_cast<std::size_t>(x * 3 + 2)] = static_cast<char>(pixel >> 16 & 0xFF);
            }
            bytes += row;
        }
        const HANDLE out = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE) return 1;
        DWORD written = 0;
        const bool ok = WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
        CloseHandle(out);
        return ok ? 0 : 1;
    }
    if (argc >= 2 && std::wcscmp(argv[1], L"size") == 0) {
        RECT inner;
        GetClientRect(window, &inner);
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        write_out(std::to_wstring(inner.right - inner.left) + L" " + std::to_wstring(inner.bottom - inner.top) + L" "
                  + std::to_wstring(dpi));
        return 0;
    }
    if (argc >= 3 && (std::wcscmp(argv[1], L"text") == 0 || std::wcscmp(argv[1], L"caption") == 0)) {
        const HWND control = GetDlgItem(window, _wtoi(argv[2]));
        if (!control) return 2;
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        if (std::wcscmp(argv[1], L"caption") == 0) {
            std::wstring drawn;
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == L'&' && ++i == text.size()) break;
                drawn += text[i];
            }
            text = drawn;
        }
        write_out(text);
        return 0;
    }
    if (argc >= 2 && std::wcscmp(argv[1], L"focus") == 0) {
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread);
        write_out(std::to_wstring(thread.hwndFocus ? GetDlgCtrlID(thread.hwndFocus) : 0));
        return 0;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"rows") == 0) {
        const HWND list = GetDlgItem(window, _wtoi(argv[2]));
        if (!list) return 2;
        wchar_t kind[32] = L"";
        GetClassNameW(list, kind, 32);
        const bool comboBox = _wcsicmp(kind, L"ComboBox") == 0;
        const auto count = static_cast<int>(SendMessageW(list, comboBox ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
        const auto current = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
        for (int row = 0; row < count; ++row) {
            std::wstring text(static_cast<std::size_t>(SendMessageW(list, comboBox ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, row, 0)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(
                SendMessageW(list, comboBox ? CB_GETLBTEXT : LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()))));
            const bool chosen = comboBox ? row == current : SendMessageW(list, LB_GETSEL, row, 0) > 0;
            write_out((chosen ? L"* " : L"") + text);
        }
        return 0;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"edge") == 0) {
        const HWND control = GetDlgItem(window, _wtoi(argv[2]));
        if (!control) return 2;
        write_out(std::to_wstring(edge_marks(control)));
        return 0;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"caption-colour") == 0) {
        const HWND control = GetDlgItem(window, _wtoi(argv[2]));
        if (!control) return 2;
        write_out(caption_colours(control));
        return 0;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"row-under") == 0) {
        const HWND list = GetDlgItem(window, _wtoi(argv[2]));
        if (!list) return 2;
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(list, &at);
        const auto found = static_cast<DWORD>(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y)));
        if (HIWORD(found) != 0) return 1;
        std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, LOWORD(found), 0)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, LOWORD(found), reinterpret_cast<LPARAM>(text.data()))));
        write_out(text);
        return 0;
    }
    if (argc >= 2 && std::wcscmp(argv[1], L"end-session") == 0) {
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer)) return 2;
        write_out(std::to_wstring(answer));
        // The window may end while it handles this: the program has then ended as it should.
        SendMessageTimeoutW(window, WM_ENDSESSION, answer ? TRUE : FALSE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, nullptr);
        return 0;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"picture") == 0) {
        const HWND list = GetDlgItem(window, _wtoi(argv[2]));
        if (!list) return 2;
        // The first row in view that is not chosen: a chosen row's ground has a colour.
        int row = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
        while (SendMessageW(list, LB_GETSEL, row, 0) > 0) ++row;
        write_out(std::to_wstring(coloured_pixels(list, row)));
        return 0;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"row-height") == 0) {
        const HWND list = GetDlgItem(window, _wtoi(argv[2]));
        if (!list) return 2;
        write_out(std::to_wstring(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)));
        return 0;
    }
    if (argc >= 2 && std::wcscmp(argv[1], L"tip") == 0) {
        write_out(shown_tip(window));
        return 0;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"dpi") == 0) {
        return change_dpi(window, _wtoi(argv[2])) ? 0 : 2;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"selcount") == 0) {  // how many rows of a list are chosen
        const HWND list = GetDlgItem(window, _wtoi(argv[2]));
        if (!list) return 2;
        write_out(std::to_wstring(SendMessageW(list, LB_GETSELCOUNT, 0, 0)));
        return 0;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"sel-point") == 0) {  // the middle of a list's chosen row, in the window's inner area
        const HWND list = GetDlgItem(window, _wtoi(argv[2]));
        if (!list) return 2;
        RECT row{};
        if (SendMessageW(list, LB_GETITEMRECT, SendMessageW(list, LB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(&row)) == LB_ERR)
            return 2;
        POINT middle{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
        MapWindowPoints(list, window, &middle, 1);
        write_out(std::to_wstring(middle.x) + L" " + std::to_wstring(middle.y));
        return 0;
    }
    // Once the file GO is there (made just before the input is sent), the
    // milliseconds until the list has COUNT rows chosen: the time the window
    // takes to answer, measured in one process (starting one under wine takes
    // far longer than the answer).
    if (argc >= 5 && std::wcscmp(argv[1], L"time-selcount") == 0) {
        const HWND list = GetDlgItem(window, _wtoi(argv[2]));
        if (!list) return 2;
        const LRESULT wanted = _wtoi(argv[3]);
        for (int waited = 0; GetFileAttributesW(argv[4]) == INVALID_FILE_ATTRIBUTES; ++waited) {
            if (waited > 60000) return 2;
            Sleep(1);
        }
        LARGE_INTEGER frequency, began, now;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&began);
        for (;;) {
            DWORD_PTR chosen = 0;
            SendMessageTimeoutW(list, LB_GETSELCOUNT, 0, 0, SMTO_NORMAL, 120000, &chosen);
            QueryPerformanceCounter(&now);
            const long long ms = (now.QuadPart - began.QuadPart) * 1000 / frequency.QuadPart;
            if (static_cast<LRESULT>(chosen) == wanted) {
                write_out(std::to_wstring(ms));
                return 0;
            }
            if (ms > 120000) return 1;
            Sleep(1);
        }
    }
    if (argc >= 2 && std::wcscmp(argv[1], L"layout") == 0) {
        namespace form = tovrik::form;
        HDC screen = GetDC(nullptr);
        const int dpi = argc >= 3 ? _wtoi(argv[2]) : GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        bool all = true;
        for (int i = 0; i < form::kControlCount; ++i) {
            const form::ControlLayout& control = form::kControls[static_cast<std::size_t>(i)];
            const std::wstring name(control.name.begin(), control.name.end());
            // A drop-down list is as high as its font makes it.
            all &= stands_at(window, 101 + i, name.c_str(), control.place, dpi, control.kind != form::ControlKind::DriveList,
                             control.kind == form::ControlKind::StatusLine);
        }
        for (int c = 0; c <= tovrik::Km_Max; ++c) {
            all &= stands_at(window, 200 + c, (L"km(" + std::to_wstring(c) + L")").c_str(), form::km_place_in_window(c), dpi, true);
        }
        return all ? 0 : 1;
    }
    return 1;
}
