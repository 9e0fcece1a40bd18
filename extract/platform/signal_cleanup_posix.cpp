// extract/platform/signal_cleanup.h on POSIX systems: signals held with the thread's
// signal mask, the file removed by the handler itself.

#include "extract/platform/signal_cleanup.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace tovrik::signal_cleanup {

namespace {

enum State : int { Empty, Filling, Registered };

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the state");
static_assert(std::atomic<void*>::is_always_lock_free, "the signal handler walks the slots");

}  // namespace

// One file's slot: Empty (free for the next file), Filling (its path being
// written or removed) or Registered.
struct Registration {
    std::atomic<int> state{Empty};
    // A temporary name may lengthen a path that fits PATH_MAX beyond it.
    char path[PATH_MAX + NAME_MAX + 2];
    Registration* next = nullptr;  // set before the slot is published, never changed after
};

namespace {

// The slots made so far, newest first; published with a release store, so
// a handler that sees a slot sees its next too.
std::atomic<Registration*> slots{nullptr};

sigset_t cleanup_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGQUIT);
    return set;
}

// The temporary output files go with the process; earlier outputs and the
// ones being replaced stay.
extern "C" void end_on_signal(int sig) {
    remove_registered_files();
    ::_exit(128 + sig);
}

extern "C" void remove_at_exit() { remove_registered_files(); }

// Removes a path that may be longer than PATH_MAX by its name in its folder.
// Async-signal-safe; the path is the caller's to change meanwhile.
void remove_path(char* path) {
    const std::size_t length = std::strlen(path);
    if (length < PATH_MAX) {
        ::unlink(path);
        return;
    }
    char* slash = std::strrchr(path, '/');
    if (!slash || slash == path) return;
    *slash = '\0';
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    *slash = '/';
    if (folder < 0) return;
    ::unlinkat(folder, slash + 1, 0);
    ::close(folder);
}

}  // namespace

void end_program_on_stop_signals() {
    struct sigaction action {};
    action.sa_handler = end_on_signal;
    action.sa_mask = cleanup_signals();
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction previous {};
        if (::sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
    // A write past the file size limit fails with EFBIG, which the run reports,
    // instead of killing the program without a word.
    ::signal(SIGXFSZ, SIG_IGN);
    // exit() called from elsewhere (a toolkit whose display connection broke).
    std::atexit(remove_at_exit);
}

SignalsHeld::SignalsHeld() {
    const sigset_t held = cleanup_signals();
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

Registration* register_file(const std::string& path) {
    if (path.size() >= sizeof Registration::path) return nullptr;
    const auto fill = [&](Registration* slot) {
        std::memcpy(slot->path, path.c_str(), path.size() + 1);
        slot->state.store(Registered, std::memory_order_release);
        return slot;
    };
    for (Registration* slot = slots.load(std::memory_order_acquire); slot; slot = slot->next) {
        int expected = Empty;
        if (slot->state.compare_exchange_strong(expected, Filling)) return fill(slot);
    }
    Registration* slot = new (std::nothrow) Registration;
    if (!slot) return nullptr;
    slot->state.store(Filling, std::memory_order_relaxed);
    fill(slot);
    slot->next = slots.load(std::memory_order_relaxed);
    while (!slots.compare_exchange_weak(slot->next, slot, std::memory_order_release, std::memory_order_relaxed)) {
    }
    return slot;
}

void unregister_file(Registration* file) {
    if (!file) return;
    int expected = Registered;
    file->state.compare_exchange_strong(expected, Empty);
}

void remove_registered_files() noexcept {
    // Taking a slot back to Filling keeps its path whole while it is
    // removed, should a handler on another thread or a registration come
    // meanwhile.
    for (Registration* slot = slots.load(std::memory_order_acquire); slot; slot = slot->next) {
        int expected = Registered;
        if (!slot->state.compare_exchange_strong(expected, Filling, std::memory_order_acquire)) continue;
        remove_path(slot->path);
        slot->state.store(Empty, std::memory_order_release);
    }
}

}  // namespace tovrik::signal_cleanup
