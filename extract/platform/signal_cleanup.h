#pragma once
// The temporary output files being written, known to the code that ends the
// program on Ctrl-C: a program ended by Ctrl-C, SIGTERM, SIGHUP, SIGQUIT or
// exit() (on Windows: Ctrl-C, Ctrl-Break or its console closing) removes it,
// so that no half-written ".NAME.csv.XXXXXX" is left beside the output. (On
// Linux and Windows the file usually goes with the program anyway, however it
// ends: see platform::TemporaryFile.)
//
// A pass over the CSV writes the outputs of several list files at once, so
// several files can be known. On POSIX systems each path sits in a slot of
// its own behind a lock-free atomic, slots being made by register_file and
// kept for reuse, never freed, so that the signal handler, which may run on
// any thread, needs nothing that is not async-signal-safe. On Windows the
// console's handler runs on a thread of its own and takes a lock.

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

// A file made known by register_file.
struct Registration;

// Adds path to the files to remove; null (nothing registered) when the path
// is too long for a slot or memory runs out.
Registration* register_file(const std::string& path);
// Forgets a registered file; for the caller whose register_file gave it.
void unregister_file(Registration* file);

// Removes every registered file and forgets them. On POSIX systems
// async-signal-safe: for signal handlers. On Windows it waits while a
// SignalsHeld lives on another thread.
void remove_registered_files() noexcept;

#ifndef _WIN32
// SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the program at once, after removing
// the registered files, with exit status 128 + the signal, as the signal itself
// would; a signal ignored on entry (nohup, a background job) stays ignored.
// exit() removes it too. SIGXFSZ is ignored: a write past the file size limit
// fails as a full disk does, and the run says so.
void end_program_on_stop_signals();
#else
// Ctrl-C, Ctrl-Break, the console closing, logging off or shutting down ends
// the program at once, after removing the registered files: exit status 130
// for Ctrl-C and Ctrl-Break, 129 for the console closing, 143 for the rest,
// as the matching signals give on POSIX systems.
void end_program_on_console_stop();
#endif

}  // namespace tovrik::signal_cleanup
