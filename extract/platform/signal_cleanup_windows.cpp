// extract/platform/signal_cleanup.h on Windows: the console's handler runs on a
// thread of its own, so a lock keeps it away while a file and its
// registration change.

#include "extract/platform/signal_cleanup.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <vector>

#include "extract/platform/platform_files.h"

namespace tovrik::signal_cleanup {

namespace {

std::mutex& registration_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// One registered file: its path in UTF-16, made when it is registered.
struct Registration {
    std::wstring path;
};

namespace {

// The files registered, in the order they came; guarded by registration_lock.
std::vector<std::unique_ptr<Registration>>& registered() {
    static std::vector<std::unique_ptr<Registration>> files;
    return files;
}

BOOL WINAPI end_on_console_event(DWORD event) {
    UINT status = 143;
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) status = 130;
    else if (event == CTRL_CLOSE_EVENT) status = 129;
    remove_registered_files();
    // At once: the threads still running hold locks that an orderly exit
    // could wait for.
    ::TerminateProcess(::GetCurrentProcess(), status);
    return TRUE;
}

}  // namespace

SignalsHeld::SignalsHeld() { registration_lock().lock(); }

SignalsHeld::~SignalsHeld() { registration_lock().unlock(); }

// Called with the lock held (a SignalsHeld), as are unregister_file's callers.
Registration* register_file(const std::string& path) {
    try {
        auto file = std::make_unique<Registration>(Registration{platform::windows_path(path)});
        registered().push_back(std::move(file));
        return registered().back().get();
    } catch (...) {
        return nullptr;  // out of memory: the file is removed as usual, just not by the handler
    }
}

void unregister_file(Registration* file) {
    auto& files = registered();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it->get() != file) continue;
        files.erase(it);
        return;
    }
}

void remove_registered_files() noexcept {
    const std::lock_guard<std::mutex> held(registration_lock());
    for (const auto& file : registered()) ::DeleteFileW(file->path.c_str());
    registered().clear();
}

void end_program_on_console_stop() { ::SetConsoleCtrlHandler(end_on_console_event, TRUE); }

}  // namespace tovrik::signal_cleanup
