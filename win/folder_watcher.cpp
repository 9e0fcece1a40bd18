/*
 * A thread of its own waits on a change notice for the current folder and posts the window's
 * message for each change. The window's thread only swaps the folder, or marks the end, under the
 * mutex and then sets the auto-reset wake event. The thread then closes its notice and starts over
 * with the new folder.
 */
#include "win/folder_watcher.h"

namespace tovrik::win {

FolderWatcher::FolderWatcher(HWND window, UINT message) : window_(window), message_(message) {
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Without the event no thread starts, and watch() and the destructor skip signalling it.
    if (wake_) thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
}

FolderWatcher::~FolderWatcher() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    if (thread_) {
        SetEvent(wake_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    if (wake_) CloseHandle(wake_);
}

void FolderWatcher::watch(const std::wstring& folder) {
    {
        const std::lock_guard lock(mutex_);
        // The same folder again keeps the notice already open and does not wake the thread.
        if (folder == folder_) return;
        folder_ = folder;
    }
    if (wake_) SetEvent(wake_);
}

DWORD WINAPI FolderWatcher::run(void* watcher) {
    static_cast<FolderWatcher*>(watcher)->waitForChanges();
    return 0;
}

void FolderWatcher::waitForChanges() {
    for (;;) {
        std::wstring folder;
        {
            const std::lock_guard lock(mutex_);
            if (ending_) return;
            folder = folder_;
        }
        // Names made, removed or renamed, of files and of subfolders.
        HANDLE notice = folder.empty() ? INVALID_HANDLE_VALUE
                                       : FindFirstChangeNotificationW(folder.c_str(), FALSE,
                                                                      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
        // What came or went between the window's listing and this watch is read once now.
        if (notice != INVALID_HANDLE_VALUE) PostMessageW(window_, message_, 0, 0);
        const HANDLE waited[] = {wake_, notice};
        const DWORD count = notice == INVALID_HANDLE_VALUE ? 1 : 2;
        for (;;) {
            // The wake event is index 0, so it wins over a change waiting at the same time; with
            // no notice, only the event is waited on.
            const DWORD which = WaitForMultipleObjects(count, waited, FALSE, INFINITE);
            if (which != WAIT_OBJECT_0 + 1) break;  // woken: another folder, or the end
            PostMessageW(window_, message_, 0, 0);
            if (!FindNextChangeNotification(notice)) break;
        }
        if (notice != INVALID_HANDLE_VALUE) FindCloseChangeNotification(notice);
    }
}

}  // namespace tovrik::win
