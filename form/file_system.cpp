/*
 * Spells paths using only a FileSystem's separator and rootOf, so the same string rules serve
 * POSIX and Windows paths alike.
 */
#include "form/file_system.h"

namespace tovrik::form {

namespace {
bool ends_with_separator(const FileSystem& fs, const std::string& path) {
    return !path.empty() && path.back() == fs.separator();
}
}  // namespace

std::string parent_folder(const FileSystem& fs, const std::string& path) {
    const std::string root = fs.rootOf(path);
    if (path.size() <= root.size()) return root;
    const std::size_t cut = path.rfind(fs.separator());
    // In "/a" the last separator lies within the root, so the parent is "/"; "/a/b" gives "/a",
    // and "C:\x" gives "C:\".
    if (cut == std::string::npos || cut + 1 <= root.size()) return root;
    return path.substr(0, cut);
}

std::string last_name(const FileSystem& fs, const std::string& path) {
    const std::string root = fs.rootOf(path);
    if (path.size() <= root.size()) return path;
    return path.substr(path.rfind(fs.separator()) + 1);
}

std::string path_in_folder(const FileSystem& fs, const std::string& folder, const std::string& name) {
    // A root already ends in its separator, so "/" and "x" give "/x", not "//x".
    return ends_with_separator(fs, folder) ? folder + name : folder + fs.separator() + name;
}

bool is_same_or_below(const FileSystem& fs, const std::string& path, const std::string& folder) {
    if (path == folder) return true;
    // Adding the separator after the folder keeps "/ab" from counting as below "/a".
    const std::string prefix = ends_with_separator(fs, folder) ? folder : folder + fs.separator();
    return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace tovrik::form
