#pragma once
// The temporary output file being written, known to the code that ends the
// program on Ctrl-C: a program ended by Ctrl-C, SIGTERM, SIGHUP, SIGQUIT or
// exit() (on Windows: Ctrl-C, Ctrl-Break or its console closing) removes it,
// so that no half-written ".NAME.csv.XXXXXX" is left beside the output. (On
// Linux and Windows the file usually goes with the program anyway, however it
// ends: see platform::TemporaryFile.)
//
// One file is known at a time (a run writes one output at a time). On POSIX
// systems its path sits in a fixed static buffer behind a lock-free atomic,
// so that the signal handler, which may run on any thread, needs nothing that
// is not async-signal-safe. On Windows the console's handler runs on a thread
// of its own and takes a lock.

#include <string>

#ifndef _WIN32
#include <csignal>
#endif

namespace tovrik::signal_cleanup {

// Holds the stop signals back in the calling thread while it lives (on
// Windows: holds the console's handler back), so that a file and its
// registration change together: a signal that comes meanwhile is handled once
// the holder goes.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

#ifndef _WIN32
private:
    sigset_t previous_;
#endif
};

// Makes path the file to remove; false (nothing registered) when another one
// is registered or the path is too long for the buffer.
bool register_file(const std::string& path);
// Forgets the registered file; for the caller whose register_file succeeded.
void unregister_file();

// Removes the registered file, if any, and forgets it. On POSIX systems
// async-signal-safe: for signal handlers. On Windows it waits while a
// SignalsHeld lives on another thread.
void remove_registered_file() noexcept;

#ifndef _WIN32
// SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the program at once, after removing
// the registered file, with exit status 128 + the signal, as the signal itself
// would; a signal ignored on entry (nohup, a background job) stays ignored.
// exit() removes it too. SIGXFSZ is ignored: a write past the file size limit
// fails as a full disk does, and the run says so.
void end_program_on_stop_signals();
#else
// Ctrl-C, Ctrl-Break, the console closing, logging off or shutting down ends
// the program at once, after removing the registered file: exit status 130
// for Ctrl-C and Ctrl-Break, 129 for the console closing, 143 for the rest,
// as the matching signals give on POSIX systems.
void end_program_on_console_stop();
#endif

}  // namespace tovrik::signal_cleanup
