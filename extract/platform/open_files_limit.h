#pragma once
// How many files the program may hold open at once. A pass over a stream
// serves every list file given at once, each output holding its file open:
// the usual soft limit of 1,024 would stop it at some 500 list files.

#include <cstddef>

namespace tovrik::platform {

// Raises the soft limit of open files, where the system keeps one and lets
// the program raise it, so that `wanted` more can be opened: toward the hard
// limit, never lowering it. Nothing where there is no such limit (Windows
// handles). A limit that cannot be raised is left: the files that then
// cannot be opened fail as any file that cannot be created.
void allow_open_files(std::size_t wanted) noexcept;

}  // namespace tovrik::platform
