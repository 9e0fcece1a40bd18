#include "win/frame_caption.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace tovrik::win {

namespace {

void paint_frame(HWND frame, HDC dc) {
    RECT inner;
    GetClientRect(frame, &inner);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(frame, WM_GETFONT, 0, 0));
    const HGDIOBJ before = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int height = metrics.tmHeight;

    // The edge through the middle of the caption's line, as a group box draws it.
    RECT edge = inner;
    edge.top += height / 2;
    DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);

    std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(frame)) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(GetWindowTextW(frame, caption.data(), static_cast<int>(caption.size()))));
    if (caption.empty()) {
        SelectObject(dc, before);
        return;
    }
    // The parent sets the text colour and gives the ground's brush, as for a static control.
    auto ground = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(frame), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(frame)));
    if (!ground) ground = GetSysColorBrush(COLOR_BTNFACE);
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    // The caption a little in from the corner, the edge broken around it.
    const int gap = std::max(1, height / 8);
    const int left = inner.left + height / 2;
    RECT behind{left, inner.top, std::min<LONG>(inner.right, left + gap + size.cx + gap), inner.top + height};
    FillRect(dc, &behind, ground);
    RECT text = behind;
    text.left += gap;
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    SelectObject(dc, before);
}

}  // namespace

LRESULT CALLBACK drawing_frame(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(frame, &paint);
        paint_frame(frame, dc);
        EndPaint(frame, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        paint_frame(frame, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;  // its inside is the form's
    // The group box draws these changes itself, straight away: drawn whole again.
    case WM_UPDATEUISTATE:
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFONT: {
        const LRESULT result = DefSubclassProc(frame, message, wParam, lParam);
        InvalidateRect(frame, nullptr, FALSE);
        return result;
    }
    default:
        return DefSubclassProc(frame, message, wParam, lParam);
    }
}

}  // namespace tovrik::win
