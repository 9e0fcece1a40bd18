#pragma once
// Frame1 drawn by the window itself: a group box under visual styles draws
// its caption in the theme's colour (black), whatever colour its parent
// gives; Frame1's is white on the form's grey. Its etched edge and its
// caption are drawn here, in the text colour and on the brush that the
// parent gives for it (WM_CTLCOLORSTATIC), in its own font; its inside is
// left to the form, as a group box leaves it.

#include <windows.h>

namespace tovrik::win {

// Set with SetWindowSubclass on the group box.
LRESULT CALLBACK drawing_frame(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);

}  // namespace tovrik::win
