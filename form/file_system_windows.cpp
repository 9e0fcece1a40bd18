// The model's file-system calls on Windows: paths are UTF-8 in the program
// and UTF-16 in each call, with the \\?\ prefix where they are too long for
// the usual limit (as the run's own file calls have).

#include <windows.h>

#include <string>
#include <vector>

#include "extract/platform/platform_files.h"
#include "extract/text/utf16.h"
#include "form/file_system.h"

namespace tovrik::form {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

class WindowsFileSystem : public FileSystem {
public:
    char separator() const override { return '\\'; }

    std::string cleanAbsolutePath(const std::string& path) const override {
        const std::wstring given = wide_of(path.empty() ? std::string(".") : path);
        std::wstring full(MAX_PATH, L'\0');
        for (;;) {
            const DWORD size = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
            if (size == 0) return path;
            if (size < full.size()) {
                full.resize(size);
                break;
            }
            full.resize(size + 1);
        }
        std::string clean = utf8_of(std::wstring_view(full));
        for (char& c : clean) {
            if (c == '/') c = '\\';
        }
        if (clean.size() >= 2 && clean[1] == ':' && clean[0] >= 'a' && clean[0] <= 'z') clean[0] = static_cast<char>(clean[0] - 'a' + 'A');
        while (clean.size() > rootOf(clean).size() && clean.back() == '\\') clean.pop_back();
        return clean;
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
