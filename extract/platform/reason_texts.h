#pragma once
// The reasons a system call failed, in Japanese, for status texts. Each table
// is the program's own: the system's texts are in the language it was
// installed in.

#include <string>

namespace tovrik::platform {

// The reason for an errno value. Every system has them: the C and C++ runtime
// gives them on Windows too (ENOMEM when memory runs out, say).
std::string errno_reason_text(int err);

// The reason for a code the system's own calls give: an errno value on POSIX
// systems (reason_texts_posix.cpp), what GetLastError gave on Windows
// (reason_texts_windows.cpp).
std::string system_reason_text(unsigned long code);

}  // namespace tovrik::platform
