#pragma once
// Rows that Dir1 and Drive1 draw themselves (WM_DRAWITEM), as a list box
// draws its own: the ground and text colours of a chosen row and another,
// the text, the focus mark; and a row's text as the list holds it.

#include <windows.h>

#include <string>

namespace tovrik::win {

void paint_row_ground(HDC dc, const DRAWITEMSTRUCT& row);
void draw_row_text(HDC dc, const DRAWITEMSTRUCT& row, int left, const std::wstring& text);
void draw_row_focus(HDC dc, const DRAWITEMSTRUCT& row);
std::wstring row_text(HWND list, UINT row, bool comboBox);

}  // namespace tovrik::win
