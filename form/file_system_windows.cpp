// The model's file-system calls on Windows: paths are UTF-8 in the program,
// without the \\?\ prefix, and UTF-16 in each call, with the prefix where
// they are too long for the usual limit or have a name that ends in a dot or
// a space (as the run's own file calls have).

#include <windows.h>

#include <string>
#include <vector>

#include "extract/platform/platform_files.h"
#include "extract/platform/windows_path_spelling.h"
#include "extract/text/utf16.h"
#include "form/file_system.h"

namespace tovrik::form {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The system's absolute form of a path; the path itself when it has none.
std::string full_path(const std::string& path) {
    const std::wstring given = wide_of(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (size == 0) return path;
        if (size < full.size()) {
            full.resize(size);
            return utf8_of(std::wstring_view(full));
        }
        full.resize(size + 1);
    }
}

class WindowsFileSystem : public FileSystem {
public:
    char separator() const override { return '\\'; }

    std::string cleanAbsolutePath(const std::string& path) const override {
        // Kept and shown without the \\?\ prefix (a path handed over with it):
        // the calls put it back where it is needed (platform::windows_path).
        const std::string given = platform::plain_windows_path(path.empty() ? std::string(".") : path);
        if (std::string resolved = platform::resolved_windows_path(given); !resolved.empty()) return resolved;
        // Relative: the system gives the folder it starts from ("C:x" from C:'s
        // current folder, "\x" from the current drive's root), and its names
        // are kept as given, as the system would cut a dot or a space at their end.
        std::size_t start = 0;
        if (given.size() >= 2 && given[1] == ':') {
            start = 2;
        } else if (is_separator(given[0])) {
            if (given.size() >= 2 && is_separator(given[1])) return full_path(given);  // "\\server" without a share
            start = 1;
        }
        const std::string base = full_path(start > 0 ? given.substr(0, start) : std::string("."));
        const std::string resolved = platform::resolved_windows_path(base + "\\" + given.substr(start));
        return resolved.empty() ? path : resolved;
    }

    std::string rootOf(const std::string& path) const override {
        if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
            // \\server\share\ : up to the separator after the share's name.
            std::size_t at = 2;
            for (int names = 0; names < 2; ++names) {
                while (at < path.size() && !is_separator(path[at])) ++at;
                if (names == 0 && at < path.size()) ++at;
            }
            return path.substr(0, at) + '\\';
        }
        if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2) + '\\';
        return "\\";
    }

    bool folderIsReadable(const std::string& folder) const override {
        const DWORD attributes = GetFileAttributesW(platform::windows_path(folder).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(platform::windows_path(path_in_folder(*this, folder, "*")).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty drive
        FindClose(search);
        return true;
    }

    std::vector<FolderEntry> entries(const std::string& folder) const override {
        std::vector<FolderEntry> result;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileExW(platform::windows_path(path_in_folder(*this, folder, "*")).c_str(), FindExInfoBasic, &found,
                                               FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE) return result;
        do {
            const std::wstring_view name(found.cFileName);
            if (name == L"." || name == L".." || (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
            const bool folderEntry = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool device = (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0;
            result.push_back({utf8_of(name), folderEntry, !folderEntry && !device});
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return result;
    }

    std::vector<std::string> drives() const override {
        std::vector<std::string> letters;
        const DWORD present = GetLogicalDrives();
        for (int letter = 0; letter < 26; ++letter) {
            if (present & (DWORD{1} << letter)) letters.push_back(std::string(1, static_cast<char>('A' + letter)) + ":\\");
        }
        if (letters.empty()) letters.push_back("C:\\");
        return letters;
    }

    std::string programFolder() const override {
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
            if (size == 0) return cleanAbsolutePath(".");
            if (size < path.size()) {
                path.resize(size);
                break;
            }
            path.resize(path.size() * 2);
        }
        return parent_folder(*this, cleanAbsolutePath(utf8_of(std::wstring_view(path))));
    }
};

}  // namespace

const FileSystem& native_file_system(const std::string&) {
    static const WindowsFileSystem fs;
    return fs;
}

}  // namespace tovrik::form
