#pragma once
// How a path given on the command line is made absolute and cut into folder
// and name, by the rules of POSIX systems or of Windows. Both rule sets are
// built everywhere, so that both are tested everywhere; the tool uses the
// rules of the system it runs on.

#include <string>

namespace tovrik::cli {

enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// Whether a path names a file without the current folder's help: "/..." on
// POSIX systems; "C:\...", "C:/..." or "\\server\share..." on Windows.
bool is_absolute(const std::string& path, PathStyle style);

// The path made absolute from cwd. "." and "./" at its start and separators
// at its end go (not a root's); on Windows "/" becomes "\", "\x" is x on
// cwd's drive, and "D:x" is x in cwd when cwd is on D:, else in D:\.
std::string absolute_path(std::string path, const std::string& cwd, PathStyle style);

// An absolute path's folder and name. A root ("/", "C:\") has no name of its
// own: it is the folder itself with the name ".".
void split_path(const std::string& path, std::string& folder, std::string& name, PathStyle style);

}  // namespace tovrik::cli
