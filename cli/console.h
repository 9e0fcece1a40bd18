#pragma once
// Standard output and standard error of the tool, and what it needs from the
// system around a run: one implementation for POSIX systems
// (console_posix.cpp), one for Windows (console_windows.cpp).

#include <string>
#include <vector>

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

// What an argument that names files stands for. On Windows, where the
// command prompt leaves "*" and "?" to the program, a name holding them
// (after the last separator only) stands for the files of its folder it
// matches, in any letter case, sorted by name, each spelt with the folder as
// given; one that matches nothing stays as it is. Elsewhere the shell has
// done that: the argument itself.
std::vector<std::string> expand_wildcards(const std::string& argument, const std::string& cwd);

// Whether a path names a folder that is no symbolic link, so that its ".."
// is the folder its path names without its last name (see absolute_path).
bool is_plain_folder(const std::string& path);

// A failure said as the user can act on it: on Windows, for a file whose
// name is a device name (CON.lst) that it is a device's name, and for a
// pattern that matched nothing that no such file is found, whatever the
// system said on opening it. Any other message as it is.
RunMessage told_plainly(const RunMessage& message);

// Ctrl-C and the like end the program after removing the temporary output
// file being written; the exit status tells what ended it.
void end_on_stop_signals();

}  // namespace tovrik::cli
