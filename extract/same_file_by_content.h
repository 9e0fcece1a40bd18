#pragma once
// One file told to be another by what it holds, where the system cannot tell:
// the same folder reached through a second mount (bindfs, NFS, SMB) gives a
// file another device and file number there, so an output whose name is the
// CSV's on the other mount would be written over the CSV.

#include <cstddef>
#include <string>

#include "extract/platform/platform_files.h"

namespace tovrik {

// The bytes compared at each end of the files.
inline constexpr std::size_t kEndBytesCompared = 4096;

// Whether the regular file at path holds what the open file holds, as far as
// its stamp and ends tell: the same size, the same modification time (as far
// as the coarser of the two tells: a file system that a second mount goes
// through may keep coarser times) and the same kEndBytesCompared bytes at its
// start and at its end,
// from where the open file's reads begin. A copy that agrees in all of them
// counts too: taking it for the file costs an output its usual name, taking
// the file for an old output would destroy it. False for an open file that is
// a pipe, and when path names no regular file or either cannot be read.
bool same_file_by_content(platform::InputFile& file, const std::string& path);

}  // namespace tovrik
