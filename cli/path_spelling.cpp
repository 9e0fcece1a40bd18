#include "cli/path_spelling.h"

#include <algorithm>
#include <vector>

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

namespace {

// The path with no "." name, no separator twice or at its end, and each
// ".." taken with the name before it where the rules allow.
std::string tidied(const std::string& path, PathStyle style, const PlainFolderCheck& isPlainFolder) {
    const char sep = separator_of(style);
    // "\\?\" asks Windows to take the path as it is.
    if (style == PathStyle::Windows && path.rfind("\\\\?\\", 0) == 0) return path;
    const std::size_t root = root_length(path, style);
    std::string result = path.substr(0, root);
    const std::size_t rootEnd = result.size();
    std::vector<std::size_t> starts;  // where each name kept starts in result (after its separator)
    std::size_t kept = 0;             // names kept that are not ".."
    std::size_t at = root;
    while (at < path.size()) {
        std::size_t end = path.find(sep, at);
        if (end == std::string::npos) end = path.size();
        const std::string_view name(path.data() + at, end - at);
        at = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (starts.empty() && root > 0) continue;  // ".." of a root is the root
            if (kept > 0 && (style == PathStyle::Windows || (isPlainFolder && isPlainFolder(result)))) {
                // The name before it was not "..": both go.
                result.resize(starts.back() > rootEnd ? starts.back() - 1 : starts.back());
                starts.pop_back();
                --kept;
                continue;
            }
            kept = 0;  // nothing before a kept ".." may go
        } else {
            ++kept;
        }
        if (result.size() > rootEnd || (rootEnd > 0 && result.back() != sep)) result += sep;
        starts.push_back(result.size());
        result.append(name);
    }
    return result.empty() ? std::string(".") : result;
}

}  // namespace

std::string absolute_path(std::string path, const std::string& cwd, PathStyle style,
                          const PlainFolderCheck& isPlainFolder) {
    if (style == PathStyle::Windows) std::replace(path.begin(), path.end(), '/', '\\');
    if (root_length(path, style) > 0) return tidied(path, style, isPlainFolder);
    std::string base = cwd;
    if (style == PathStyle::Windows) {
        if (!path.empty() && path[0] == '\\') {
            // The root of cwd's drive.
            const std::size_t cwdRoot = root_length(cwd, style);
            return tidied(cwd.substr(0, cwdRoot > 0 && cwd[cwdRoot - 1] == '\\' ? cwdRoot - 1 : cwdRoot) + path, style,
                          isPlainFolder);
        }
        if (has_drive(path)) {
            const bool cwdOnThatDrive = has_drive(cwd) && upper(cwd[0]) == upper(path[0]);
            base = cwdOnThatDrive ? cwd : path.substr(0, 2) + "\\";
            path.erase(0, 2);
        }
    }
    return tidied(path.empty() ? base : joined(base, path, style), style, isPlainFolder);
}

bool is_device_name(std::string_view name) {
    // What comes before the first dot, without the spaces at its end.
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::string base;
    for (char c : name) base += upper(c);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (base == device) return true;
    if (base.size() < 4 || (base.rfind("COM", 0) != 0 && base.rfind("LPT", 0) != 0)) return false;
    const std::string_view number = std::string_view(base).substr(3);
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool has_wildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool wildcard_matches(std::u16string_view pattern, std::u16string_view name) {
    // One character of name: a surrogate pair is one.
    auto character = [&name](std::size_t at) {
        return at + 1 < name.size() && name[at] >= 0xD800 && name[at] <= 0xDBFF && name[at + 1] >= 0xDC00 &&
                       name[at + 1] <= 0xDFFF
                   ? 2
                   : 1;
    };
    // The last "*" seen and where name stood then: on a mismatch it takes one more character.
    std::size_t p = 0, n = 0, star = std::u16string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            starName = n;
        } else if (p < pattern.size() && pattern[p] == u'?') {
            ++p;
            n += character(n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            starName += character(starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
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
