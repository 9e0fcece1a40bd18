#include "extract/platform/windows_path_spelling.h"

#include <vector>

namespace tovrik::platform {

namespace {

constexpr char kPrefix[] = "\\\\?\\";
constexpr char kUncPrefix[] = "\\\\?\\UNC\\";

bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// rfind from position 0 can only match at the very start, so this is a prefix test.
bool starts_with(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// The names between separators from at on; empty ones left out.
std::vector<std::string> names_from(const std::string& path, std::size_t at) {
    std::vector<std::string> names;
    while (at < path.size()) {
        std::size_t end = at;
        while (end < path.size() && !is_separator(path[end])) ++end;
        // Runs of separators give empty names, which are skipped: "a//b/" from 0 yields "a" and
        // "b".
        if (end > at) names.push_back(path.substr(at, end - at));
        // At the last name end equals the size, so at passes it by one and the loop stops.
        at = end + 1;
    }
    return names;
}

}  // namespace

std::string plain_windows_path(const std::string& path) {
    // sizeof counts the terminating zero, hence the minus one: the UNC prefix is 8 characters, so
    // "\\?\UNC\srv\sh" gives "\\" + "srv\sh".
    if (starts_with(path, kUncPrefix)) return "\\\\" + path.substr(sizeof kUncPrefix - 1);
    if (starts_with(path, kPrefix)) return path.substr(sizeof kPrefix - 1);
    return path;
}

bool has_name_windows_cuts(const std::string& path) {
    for (const std::string& name : names_from(path, 0)) {
        // "." and ".." are left out because they are resolved away, not kept as names: "C:\a.\b"
        // is true, "C:\a\..\b" is false.
        if (name != "." && name != ".." && (name.back() == '.' || name.back() == ' ')) return true;
    }
    return false;
}

std::string resolved_windows_path(const std::string& path) {
    std::string root;
    std::size_t rest = 0;
    // A drive root: "c:/x" gives root "C:\" and names start at index 3.
    if (path.size() >= 3 && is_letter(path[0]) && path[1] == ':' && is_separator(path[2])) {
        root = {static_cast<char>(path[0] >= 'a' ? path[0] - 'a' + 'A' : path[0]), ':', '\\'};
        rest = 3;
    } else if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        // \\server\share: both named, or no root at all.
        std::size_t at = 2;
        // Reads the server, steps over its separator, then reads the share: "\\srv\sh\a" gives
        // root "\\srv\sh\" and rest 8.
        for (int names = 0; names < 2; ++names) {
            const std::size_t start = at;
            while (at < path.size() && !is_separator(path[at])) ++at;
            // An empty server or share, as in "\\srv\", means the path is not absolute.
            if (at == start) return {};
            if (names == 0) ++at;
        }
        root = "\\\\" + path.substr(2, at - 2) + "\\";
        // A '/' between server and share becomes '\'.
        for (char& c : root) {
            if (c == '/') c = '\\';
        }
        rest = at;
    } else {
        return {};
    }
    std::vector<std::string> kept;
    for (const std::string& name : names_from(path, rest)) {
        if (name == ".") continue;
        if (name == "..") {
            if (!kept.empty()) kept.pop_back();  // the root's parent is the root
            continue;
        }
        kept.push_back(name);
    }
    std::string resolved = root;
    // The root already ends in '\', so names are joined after it; with no names left, as in
    // "C:\..", the result is "C:\".
    for (std::size_t i = 0; i < kept.size(); ++i) resolved += (i == 0 ? "" : "\\") + kept[i];
    return resolved;
}

std::string prefixed_windows_path(const std::string& resolved) {
    // "\\srv\sh\a" becomes "\\?\UNC\srv\sh\a".
    if (starts_with(resolved, "\\\\")) return kUncPrefix + resolved.substr(2);
    return kPrefix + resolved;
}

}  // namespace tovrik::platform
