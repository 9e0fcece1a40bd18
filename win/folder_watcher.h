#pragma once
// Tells the window when files or folders come and go in the folder it shows:
// a thread of its own waits on the system's change notice for that folder
// (FindFirstChangeNotification) and posts a message to the window, whose
// thread alone touches the model.

#include <windows.h>

#include <mutex>
#include <string>

namespace tovrik::win {

class FolderWatcher {
public:
    // Each change in the folder watched posts message to window.
    FolderWatcher(HWND window, UINT message);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Watches this folder (UTF-16) instead of the one before; empty: none.
    void watch(const std::wstring& folder);

private:
    static DWORD WINAPI run(void* watcher);
    void waitForChanges();

    HWND window_;
    UINT message_;
    HANDLE wake_ = nullptr;    // set when the folder to watch changes or the watcher ends
    HANDLE thread_ = nullptr;
    std::mutex mutex_;         // guards the two below, which the window's thread sets
    std::wstring folder_;      // the folder to watch
    bool ending_ = false;
};

}  // namespace tovrik::win
