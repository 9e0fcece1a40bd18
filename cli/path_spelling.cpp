#include "cli/path_spelling.h"

#include <algorithm>

namespace tovrik::cli {

namespace {

char separator_of(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool has_drive(const std::string& path) { return path.size() >= 2 && is_letter(path[0]) && path[1] == ':'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length of the root a path begins with: "/" or "C:\" (0: none). A
// UNC path "\\server\share" is a root as a whole.
std::size_t root_length(const std::string& path, PathStyle style) {
    if (style == PathStyle::Posix) return !path.empty() && path[0] == '/' ? 1 : 0;
    if (has_drive(path) && path.size() >= 3 && path[2] == '\\') return 3;
    if (path.rfind("\\\\", 0) == 0) {
        const std::size_t server = path.find('\\', 2);
        if (server == std::string::npos) return path.size();
        const std::size_t share = path.find('\\', server + 1);
        return share == std::string::npos ? path.size() : share;
    }
    return 0;
}

std::string joined(const std::string& folder, const std::string& name, PathStyle style) {
    const char sep = separator_of(style);
    if (!folder.empty() && folder.back() == sep) return folder + name;
    return folder + sep + name;
}

}  // namespace

bool is_absolute(const std::string& path, PathStyle style) {
    if (style == PathStyle::Posix) return !path.empty() && path[0] == '/';
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    return root_length(p, style) > 0;
}

std::string absolute_path(std::string path, const std::string& cwd, PathStyle style) {
    const char sep = separator_of(style);
    if (style == PathStyle::Windows) std::replace(path.begin(), path.end(), '/', '\\');
    const std::size_t root = root_length(path, style);
    while (path.size() > std::max<std::size_t>(root, 1) && path.back() == sep) path.pop_back();
    if (root > 0) return path;
    std::string base = cwd;
    if (style == PathStyle::Windows) {
        if (!path.empty() && path[0] == '\\') {
            // The root of cwd's drive.
            const std::size_t cwdRoot = root_length(cwd, style);
            return cwd.substr(0, cwdRoot > 0 && cwd[cwdRoot - 1] == '\\' ? cwdRoot - 1 : cwdRoot) + path;
        }
        if (has_drive(path)) {
            const bool cwdOnThatDrive = has_drive(cwd) && upper(cwd[0]) == upper(path[0]);
            base = cwdOnThatDrive ? cwd : path.substr(0, 2) + "\\";
            path.erase(0, 2);
            if (path.empty()) return base;
        }
    }
    const std::string dot = std::string(".") + sep;
    while (path.rfind(dot, 0) == 0) path.erase(0, 2);
    if (path == "." || path.empty()) return base;
    return joined(base, path, style);
}

void split_path(const std::string& path, std::string& folder, std::string& name, PathStyle style) {
    const std::size_t root = root_length(path, style);
    const std::size_t sep = path.find_last_of(separator_of(style));
    if (sep == std::string::npos || sep + 1 <= root) {
        // The root itself, or a name right after it.
        folder = path.substr(0, root);
        name = path.substr(root);
    } else {
        folder = path.substr(0, sep);
        name = path.substr(sep + 1);
    }
    if (name.empty()) name = ".";
}

}  // namespace tovrik::cli
