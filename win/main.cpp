// tovrik.exe: Tovrik's window on Windows. An optional argument names the
// folder shown first; without it, the folder of the program itself.

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "extract/text/utf16.h"
#include "win/form1_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    std::string startFolder;
    int count = 0;
    if (wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
        if (count > 1) {
            startFolder = tovrik::utf8_of(std::wstring_view(arguments[1]));
        }
        LocalFree(arguments);
    }

    tovrik::win::Form1Window form(startFolder);
    if (!form.create(instance, show)) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab and the arrow keys move the focus between the controls.
        if (IsDialogMessageW(form.handle(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
