#pragma once
// Texts made to fit a width in pixels, as a device context draws them with
// its font: a path shortened in its middle, a name at its end, a drive's
// name before its letter; and a caption shown as it is.

#include <windows.h>

#include <cstddef>
#include <string>

namespace tovrik::win {

int text_width(HDC dc, const std::wstring& text);

// The first n UTF-16 units of text, one fewer rather than half a surrogate pair.
std::wstring whole_start(const std::wstring& text, std::size_t n);

// The text as it is when it fits the width, else shortened in its path's
// middle (form::elide_path, "\\" separating the path's names).
std::wstring elide_path(HDC dc, const std::wstring& text, int width);
// A status line whose path stands at [pathStart, pathEnd): its words stay
// whole, the path gives way first (form::elide_status).
std::wstring elide_status(HDC dc, const std::wstring& text, std::size_t pathStart, std::size_t pathEnd, int width);

// As much of the text's start as fits the width, with "…" after it (always so when cut).
std::wstring elide_end(HDC dc, const std::wstring& text, bool cut, int width);

// A drive's name fitted to the width: its label shortened with "…" before
// the letter, which always shows ("ローカル デ… (C:)").
std::wstring fit_drive_name(HDC dc, const std::wstring& name, int width);

// A check box's caption with each "&" doubled: a column name is shown as it
// is ("R&D"), not with its "&" taken as the mark of a mnemonic ("RD", the D
// underlined). Buttons have no style that turns that reading off.
std::wstring without_mnemonics(const std::wstring& caption);

}  // namespace tovrik::win
