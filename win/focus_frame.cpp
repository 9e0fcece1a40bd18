/*
 * Subclass procedure: the box paints itself first, then gets a dotted rectangle over its whole
 * inner area when it has the focus and focus marks are not hidden; in WhenBlank mode this happens
 * only while the box has no text.
 */
#include "win/focus_frame.h"

#include <commctrl.h>

namespace tovrik::win {

namespace {

bool shows_focus_frame(HWND box, FocusFrame when) {
    if (GetFocus() != box) return false;
    if (SendMessageW(box, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) return false;
    return when == FocusFrame::Always || GetWindowTextLengthW(box) == 0;
}

void draw_focus_frame(HWND box, COLORREF colour) {
    RECT inner;
    GetClientRect(box, &inner);
    HDC dc = GetDC(box);
    LOGBRUSH ink{BS_SOLID, colour, 0};
    // PS_ALTERNATE sets every other pixel, which makes the line dotted; the null brush leaves the
    // inside as the box painted it.
    HPEN dotted = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &ink, 0, nullptr);
    const HGDIOBJ oldPen = SelectObject(dc, dotted);
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, inner.left, inner.top, inner.right, inner.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(dotted);
    ReleaseDC(box, dc);
}

}  // namespace

LRESULT CALLBACK framing_focus(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    // The default handling runs first, so the frame is drawn over what the box painted.
    const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
    const auto when = static_cast<FocusFrame>(data);
    switch (message) {
    case WM_PAINT:
        if (shows_focus_frame(box, when)) {
            draw_focus_frame(box, when == FocusFrame::Always ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNTEXT));
        }
        break;
    // The box draws some of these changes straight away, over the frame or
    // leaving it behind: it is painted whole again.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
    case WM_SETTEXT:
    case BM_SETCHECK:
    case BM_SETSTATE:
    case WM_ENABLE:
        // Erasing the whole box makes the next WM_PAINT draw the frame again, or leave it out.
        InvalidateRect(box, nullptr, TRUE);
        break;
    default:
        break;
    }
    return result;
}

}  // namespace tovrik::win
