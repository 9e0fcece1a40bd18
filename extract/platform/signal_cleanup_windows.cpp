// extract/signal_cleanup.h on Windows: the console's handler runs on a
// thread of its own, so a lock keeps it away while a file and its
// registration change.

#include "extract/platform/signal_cleanup.h"

#include <windows.h>

#include <mutex>

#include "extract/platform/platform_files.h"

namespace tovrik::signal_cleanup {

namespace {

std::mutex& registration_lock() {
    static std::mutex lock;
    return lock;
}

std::wstring registeredPath;  // UTF-16, made when the file is registered
bool registered = false;

BOOL WINAPI end_on_console_event(DWORD event) {
    UINT status = 143;
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) status = 130;
    else if (event == CTRL_CLOSE_EVENT) status = 129;
    remove_registered_file();
    // At once: the threads still running hold locks that an orderly exit
    // could wait for.
    ::TerminateProcess(::GetCurrentProcess(), status);
    return TRUE;
}

}  // namespace

SignalsHeld::SignalsHeld() { registration_lock().lock(); }

SignalsHeld::~SignalsHeld() { registration_lock().unlock(); }

bool register_file(const std::string& path) {
    if (registered) return false;
    try {
        registeredPath = platform::windows_path(path);
    } catch (...) {
        return false;  // out of memory: the file is removed as usual, just not by the handler
    }
    registered = true;
    return true;
}

void unregister_file() {
    registered = false;
    registeredPath.clear();
}

void remove_registered_file() noexcept {
    const std::lock_guard<std::mutex> held(registration_lock());
    if (!registered) return;
    ::DeleteFileW(registeredPath.c_str());
    registered = false;
}

void end_program_on_console_stop() { ::SetConsoleCtrlHandler(end_on_console_event, TRUE); }

}  // namespace tovrik::signal_cleanup
