/*
 * Helpers that a WM_DRAWITEM handler calls in order for one row. paint_row_ground fills the row
 * and sets the colours that draw_row_text then draws with, and draw_row_focus adds the focus mark
 * last. row_text reads a row's text from a list box or a combo box.
 */
#include "win/list_rows.h"

namespace tovrik::win {

void paint_row_ground(HDC dc, const DRAWITEMSTRUCT& row) {
    const bool chosen = row.itemState & ODS_SELECTED;
    SetBkColor(dc, GetSysColor(chosen ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // ETO_OPAQUE with no text only fills rcItem with the background colour just set.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &row.rcItem, nullptr, 0, nullptr);
}

void draw_row_text(HDC dc, const DRAWITEMSTRUCT& row, int left, const std::wstring& text) {
    RECT room = row.rcItem;
    room.left = left;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &room, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void draw_row_focus(HDC dc, const DRAWITEMSTRUCT& row) {
    if ((row.itemState & ODS_FOCUS) && !(row.itemState & ODS_NOFOCUSRECT)) DrawFocusRect(dc, &row.rcItem);
}

std::wstring row_text(HWND list, UINT row, bool comboBox) {
    const int length = static_cast<int>(SendMessageW(list, comboBox ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, row, 0));
    // An empty row, or a negative error result, gives an empty string.
    if (length <= 0) return {};
    // One unit more leaves room for the terminator the message writes; the string is then cut to
    // the count returned.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(list, comboBox ? CB_GETLBTEXT : LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

}  // namespace tovrik::win
