#pragma once
// The file-system calls of the window's model: listing a folder, telling
// whether one can be opened, spelling paths, and the drives there are. One
// implementation for POSIX systems (file_system_posix.cpp), one for Windows
// (file_system_windows.cpp).
//
// Paths and names are bytes: the file system's own on POSIX (a folder named in
// Shift JIS has no UTF-8 spelling), UTF-8 on Windows.

#include <string>
#include <vector>

namespace tovrik::form {

struct FolderEntry {
    std::string name;       // as the file system gives it
    bool isFolder = false;  // a folder, or a link to one
    bool isFile = false;    // a regular file, or a link to one
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual char separator() const = 0;
    // The absolute form of a path, "." and ".." resolved by name, without doubled
    // separators or one at the end (a root keeps its own: "/", "C:\").
    virtual std::string cleanAbsolutePath(const std::string& path) const = 0;
    // The root the (clean) path lies under: "/", "C:\", "\\server\share\".
    virtual std::string rootOf(const std::string& path) const = 0;
    // Whether a folder can be listed and entered.
    virtual bool folderIsReadable(const std::string& folder) const = 0;
    // What a folder holds that a user sees: no "." or "..", no hidden entries.
    virtual std::vector<FolderEntry> entries(const std::string& folder) const = 0;
    // The drives a user can browse, the first one first: the mount points of
    // the disks and shares on POSIX, the drive letters on Windows.
    virtual std::vector<std::string> drives() const = 0;
    // The folder that holds the running program.
    virtual std::string programFolder() const = 0;
};

// This system's file system; on POSIX the drives come from the mount table named.
const FileSystem& native_file_system(const std::string& mountTablePath = "/proc/self/mounts");

// Paths built on a file system's separator and roots; all take clean paths.
std::string parent_folder(const FileSystem& fs, const std::string& path);  // a root's parent is itself
std::string last_name(const FileSystem& fs, const std::string& path);      // a root's is the root
std::string path_in_folder(const FileSystem& fs, const std::string& folder, const std::string& name);
bool is_same_or_below(const FileSystem& fs, const std::string& path, const std::string& folder);

}  // namespace tovrik::form
