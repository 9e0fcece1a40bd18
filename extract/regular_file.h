#pragma once
// Opening an input that must be a regular file. A pipe, a device or a socket
// is refused before anything is read: reading a CSV's first line for its
// column names would drain a pipe before the pass, a FIFO without a writer
// would block for ever in open(), and /dev/zero has no end.

#include <string>

namespace tovrik {

// Opens path for reading; returns a blocking, close-on-exec descriptor of a
// regular file. Throws FileError naming the path when it cannot be opened,
// is a folder or is not a regular file.
int open_regular_file(const std::string& path);

}  // namespace tovrik
