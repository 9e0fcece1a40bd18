#pragma once
// What a check box's own focus mark cannot show: on Check1's grey it is drawn
// inverted, grey on grey, and a column box without a caption has no text to
// draw it around. Such a box gets a dotted frame around the whole box, in its
// text's colour, whenever it has the focus.

#include <windows.h>

namespace tovrik::win {

enum class FocusFrame : DWORD_PTR {
    Always,     // Check1: white on grey
    WhenBlank,  // a column box, while it has no caption: in the button text's colour
};

// Gives the box its frame: SetWindowSubclass's data is the FocusFrame.
LRESULT CALLBACK framing_focus(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR when);

}  // namespace tovrik::win
