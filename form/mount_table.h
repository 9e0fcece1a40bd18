#pragma once
// What stands for drives on POSIX systems: the mounted file systems a user can
// browse, named by their mount points.

#include <string>
#include <string_view>
#include <vector>

namespace tovrik::form {

// Mount points from a mount table in the format of /proc/self/mounts, for the
// file systems a user can browse: the root first, then disks, removable media
// and network shares, sorted. Kernel and memory file systems, system areas
// and read-only package images are left out.
std::vector<std::string> browsable_mount_points(std::string_view mountTableText);

// A POSIX path with no doubled slashes, none at the end, and "." and ".."
// resolved by name (not by following links).
std::string clean_posix_path(const std::string& path);

}  // namespace tovrik::form
