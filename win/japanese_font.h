#pragma once
// The window's font: ＭＳ Ｐゴシック where Windows has it, else a Japanese
// face it has, at a size in points for a DPI.

#include <windows.h>

namespace tovrik::win {

HFONT make_font(double points, int dpi);

}  // namespace tovrik::win
