/*
 * Fits texts to a pixel width, measured with the font selected in the device context. Paths and
 * status lines go to form::elide_path and form::elide_status as UTF-16, with a callback that
 * measures each piece. Names at their end and drive labels lose one unit at a time, with a new
 * measure on each try; whole_start keeps surrogate pairs together.
 */
#include "win/text_fitting.h"

#include <algorithm>
#include <string_view>

#include "form/path_elision.h"

namespace tovrik::win {

int text_width(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

std::wstring whole_start(const std::wstring& text, std::size_t n) {
    n = std::min(n, text.size());
    // A high surrogate as the last unit would split a pair: with a pair at units 1 and 2, n = 2
    // becomes 1.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return text.substr(0, n);
}

std::wstring elide_status(HDC dc, const std::wstring& text, std::size_t pathStart, std::size_t pathEnd, int width) {
    // wchar_t is UTF-16 on Windows, so the text is viewed as char16_t in place, and each piece is
    // measured with the dc's current font.
    const std::u16string shown = form::elide_status(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()), pathStart, pathEnd, u'\\', width,
        [dc](std::u16string_view piece) {
            SIZE size{};
            GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(piece.data()), static_cast<int>(piece.size()), &size);
            return static_cast<int>(size.cx);
        });
    return std::wstring(reinterpret_cast<const wchar_t*>(shown.data()), shown.size());
}

std::wstring elide_path(HDC dc, const std::wstring& text, int width) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    const std::u16string shown = form::elide_path(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()), u'\\', width,
        [dc](std::u16string_view piece) {
            SIZE size{};
            GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(piece.data()), static_cast<int>(piece.size()), &size);
            return static_cast<int>(size.cx);
        });
    return std::wstring(reinterpret_cast<const wchar_t*>(shown.data()), shown.size());
}

std::wstring elide_end(HDC dc, const std::wstring& text, bool cut, int width) {
    if (!cut && text_width(dc, text) <= width) return text;
    // Only the start of a long name is ever measured.
    std::wstring shown = whole_start(text, 256);
    while (!shown.empty() && text_width(dc, shown + L"…") > width) shown = whole_start(shown, shown.size() - 1);
    // When not even one unit fits with "…", the result is "…" alone.
    return shown + L"…";
}

std::wstring without_mnemonics(const std::wstring& caption) {
    std::wstring shown;
    for (const wchar_t unit : caption) {
        // Each "&" is doubled: "R&D" becomes "R&&D".
        if (unit == L'&') shown += L'&';
        shown += unit;
    }
    return shown;
}

std::wstring fit_drive_name(HDC dc, const std::wstring& name, int width) {
    const std::size_t letter = name.rfind(L" (");
    // With no " (" there is no letter to keep, and one at the start leaves no label to shorten. In
    // either case, or when the name fits, it is returned whole.
    if (letter == std::wstring::npos || letter == 0 || text_width(dc, name) <= width) return name;
    const std::wstring end = name.substr(letter);
    std::wstring label = name.substr(0, letter);
    while (!label.empty() && text_width(dc, label + L"…" + end) > width) label = whole_start(label, label.size() - 1);
    return label + L"…" + end;
}

}  // namespace tovrik::win
