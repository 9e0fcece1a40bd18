#pragma once
// How Windows spells paths, apart from its calls, so that it is tested on
// every system. Win32 cuts a dot or a space at the end of a name (a folder
// "a." or "b " that another program made, or a share from another system,
// is then another folder, or none) unless the path has the \\?\ prefix,
// which turns off all of its clean-up; paths are shown without the prefix.

#include <string>

namespace tovrik::platform {

// The path as shown: "\\?\C:\a" is "C:\a", "\\?\UNC\server\share\a" is
// "\\server\share\a"; any other as it is.
std::string plain_windows_path(const std::string& path);

// Whether a name in the path (not "." or "..") ends in a dot or a space,
// which Win32 would cut without the prefix.
bool has_name_windows_cuts(const std::string& path);

// An absolute path ("C:\...", "\\server\share\...", with "\" or "/") with
// "." and ".." resolved by name, "\" between names, none doubled nor at the
// end (a root keeps its own: "C:\", "\\server\share\"), the drive's letter
// in upper case and every name kept as it is, a dot or a space at its end
// too. Empty for a path that is not absolute.
std::string resolved_windows_path(const std::string& path);

// A resolved path with the prefix: "\\?\C:\a", "\\?\UNC\server\share\a".
std::string prefixed_windows_path(const std::string& resolved);

}  // namespace tovrik::platform
