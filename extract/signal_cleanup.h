#pragma once
// The temporary output file being written, known to signal handlers: a
// program ended by Ctrl-C, SIGTERM or SIGHUP removes it from its handler, so
// that no half-written ".NAME.csv.XXXXXX" is left beside the output.
//
// One file is known at a time (a run writes one output at a time). Its path
// sits in a fixed static buffer behind a lock-free atomic, so the handler,
// which may run on any thread, needs nothing that is not async-signal-safe.

#include <csignal>
#include <string>

namespace tovrik::signal_cleanup {

// Holds SIGINT, SIGTERM and SIGHUP back in the calling thread while it lives,
// so that a file and its registration change together: a signal that comes
// meanwhile is handled once the holder goes.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// Makes path the file to remove; false (nothing registered) when another one
// is registered or the path is too long for the buffer.
bool register_file(const std::string& path);
// Forgets the registered file; for the caller whose register_file succeeded.
void unregister_file();

// Removes the registered file, if any, and forgets it. Async-signal-safe: for
// signal handlers.
void remove_registered_file() noexcept;

}  // namespace tovrik::signal_cleanup
