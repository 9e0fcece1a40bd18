#pragma once
// How a path given on the command line is made absolute and cut into folder
// and name, by the rules of POSIX systems or of Windows. Both rule sets are
// built everywhere, so that both are tested everywhere; the tool uses the
// rules of the system it runs on.

#include <functional>
#include <string>
#include <string_view>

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

// Whether a folder's ".." is the folder its path names without its last
// name: a folder that is no symbolic link (POSIX systems ask the file system;
// Windows takes every ".." by the spelling alone).
using PlainFolderCheck = std::function<bool(const std::string& folder)>;

// The path made absolute from cwd and tidied: no "." name, no separator
// twice or at its end (but a root's); on Windows "/" becomes "\", "\x" is
// x on cwd's drive, "D:x" is x in cwd when cwd is on D:, else in D:\, and
// "a\.." goes as Windows takes it; on POSIX systems "a/.." goes when
// isPlainFolder says a is a plain folder, and stays otherwise (after a
// symbolic link, or without the check). ".." at a root is the root.
std::string absolute_path(std::string path, const std::string& cwd, PathStyle style,
                          const PlainFolderCheck& isPlainFolder = {});

// Whether a file name is one of Windows' device names, which name a device
// in every folder, whatever follows a dot: CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9 (¹, ² and ³ too), CONIN$, CONOUT$, in any letter case
// ("con.lst", "NUL .csv").
bool is_device_name(std::string_view name);

// Whether a name holds a wildcard ("*" or "?").
bool has_wildcards(std::string_view name);

// Whether name matches pattern, "*" standing for any characters and "?" for
// one (a surrogate pair being one), both given in one letter case.
bool wildcard_matches(std::u16string_view pattern, std::u16string_view name);

// An absolute path's folder and name. A root ("/", "C:\") has no name of its
// own: it is the folder itself with the name ".".
void split_path(const std::string& path, std::string& folder, std::string& name, PathStyle style);

}  // namespace tovrik::cli
