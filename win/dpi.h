#pragma once
// The DPI a window is drawn at, and the sizes Windows gives at a DPI. The
// window takes the DPI of the monitor it stands on (per-monitor aware, see
// tovrik.manifest); the calls for that came with Windows 10 1607, so they are
// looked up when the program starts, and older Windows get the screen's DPI.

#include <windows.h>

namespace tovrik::win {

// The DPI of the monitor the window stands on; the screen's without the call.
int window_dpi(HWND window);

// The outer rectangle of a window of this style whose inner area is
// width x height pixels, at the DPI: the frame, the caption and the menu bar
// (one line of it, when menu) grow with it.
RECT outer_rect(int width, int height, DWORD style, DWORD exStyle, int dpi, bool menu = false);

// GetSystemMetrics(index) as it is at the DPI.
int system_metric(int index, int dpi);

// pixels at 96 DPI, scaled to the DPI.
constexpr int scaled(int pixels, int dpi) { return (pixels * dpi + 48) / 96; }

}  // namespace tovrik::win
