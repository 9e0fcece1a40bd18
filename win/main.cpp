// tovrik.exe: Tovrik's window on Windows. Arguments are paths, as Explorer
// passes them for a file dropped on the program or opened with it: a folder
// is shown, a CSV or list files are chosen in theirs. Without any, the
// folder of the program itself.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <utility>
#include <vector>

#include "extract/text/utf16.h"
#include "win/form1_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    // A drive without its medium (a card reader, a DVD drive) answers as
    // empty, with no system dialog asking for a disk when Drive1 or Dir1 reads it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The shell's pictures of folders and drives (SHGetFileInfo) want COM.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    std::vector<std::string> paths;
    int count = 0;
    if (wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) paths.push_back(tovrik::utf8_of(std::wstring_view(arguments[i])));
        LocalFree(arguments);
    }

    tovrik::win::Form1Window form(std::move(paths));
    if (!form.create(instance, show)) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.takeWindowKey(message)) continue;
        // Tab and the arrow keys move the focus between the controls.
        if (IsDialogMessageW(form.handle(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return static_cast<int>(message.wParam);
}
