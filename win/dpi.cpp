/*
 * Finds a window's DPI and the frame sizes and metrics at a DPI, each through a user32 function
 * looked up by name on first use and kept in a local static; where that lookup gives null, the
 * older call without a DPI is used instead.
 */
#include "win/dpi.h"

namespace tovrik::win {

namespace {

// A function of user32 that older Windows lack, or null.
template <typename Function>
Function user32_function(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int screen_dpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // A zero reading is taken as 96, the DPI that scaled() leaves unscaled.
    return dpi > 0 ? dpi : 96;
}

}  // namespace

int window_dpi(HWND window) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static const auto get = user32_function<GetDpiForWindowCall>("GetDpiForWindow");
    if (get && window) {
        if (const UINT dpi = get(window)) return static_cast<int>(dpi);
    }
    return screen_dpi();
}

RECT outer_rect(int width, int height, DWORD style, DWORD exStyle, int dpi, bool menu) {
    using AdjustCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjust = user32_function<AdjustCall>("AdjustWindowRectExForDpi");
    RECT outer{0, 0, width, height};
    // Reset so that the fallback starts from the inner size, whatever the failed call left behind.
    if (!adjust || !adjust(&outer, style, menu, exStyle, static_cast<UINT>(dpi))) {
        outer = {0, 0, width, height};
        AdjustWindowRectEx(&outer, style, menu, exStyle);
    }
    return outer;
}

int system_metric(int index, int dpi) {
    using MetricCall = int(WINAPI*)(int, UINT);
    static const auto metric = user32_function<MetricCall>("GetSystemMetricsForDpi");
    if (metric) return metric(index, static_cast<UINT>(dpi));
    // Rescaled from the screen's DPI: a 16-pixel metric at 96 DPI gives 24 at 144.
    return MulDiv(GetSystemMetrics(index), dpi, screen_dpi());
}

}  // namespace tovrik::win
