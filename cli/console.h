#pragma once
// Standard output and standard error of the tool, and what it needs from the
// system around a run: one implementation for POSIX systems
// (console_posix.cpp), one for Windows (console_windows.cpp).

#include <string>

#include "extract/run_message.h"

namespace tovrik::cli {

enum class Stream { Out, Err };

// Writes UTF-8 text in the encoding its reader expects: the locale's on POSIX
// systems; on Windows UTF-16 straight to a console window, else the console's
// code page (CP932 on a Japanese Windows) with "\n" written as CR LF. A
// stream in non-blocking mode is waited for. False, with the cause, when it
// cannot all be written.
bool write_text(Stream stream, const std::string& utf8, ErrorCause& failure);

// Whether standard error is a terminal (a console window), where progress is shown.
bool error_is_terminal();
// Whether standard output is a terminal (a console window).
bool output_is_terminal();
// Shows a line of progress on standard error in place of the one before;
// clear_in_place removes it.
void show_in_place(const std::string& utf8);
void clear_in_place();

// The folder relative paths are taken from; empty when it cannot be told
// (it was removed, say).
std::string current_folder();

// Ctrl-C and the like end the program after removing the temporary output
// file being written; the exit status tells what ended it.
void end_on_stop_signals();

}  // namespace tovrik::cli
