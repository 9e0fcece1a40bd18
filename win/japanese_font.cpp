/*
 * Creates the window's font in a Japanese face: the first face of a fixed list that the screen's
 * font enumeration reports, looked up once on the first call, else MS Shell Dlg 2. make_font turns
 * points into a pixel height for the DPI.
 */
#include "win/japanese_font.h"

#include <cwchar>
#include <initializer_list>

namespace tovrik::win {

namespace {

// Any call means a family matched; returning 0 stops the enumeration there.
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

}  // namespace

HFONT make_font(double points, int dpi) {
    // The negative height asks for the characters' height rather than the cell's: 9 points at 96
    // DPI is 12 + 0.5, truncated to 12, so -12.
    const int height = -static_cast<int>(points * dpi / 72.0 + 0.5);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, japanese_face());
}

}  // namespace tovrik::win
