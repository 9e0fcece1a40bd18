// cli/console.h on Windows.

#include "cli/console.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <string_view>

#include "cli/path_spelling.h"
#include "extract/platform/platform_files.h"
#include "extract/platform/signal_cleanup.h"
#include "extract/text/utf16.h"

namespace tovrik::cli {

namespace {

// GetStdHandle can give null or INVALID_HANDLE_VALUE when the process has no such stream; the
// callers check for both.
HANDLE handle_of(Stream stream) { return ::GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

// GetConsoleMode succeeds only on a console handle, so a stream redirected to a file or pipe
// counts as no console.
bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// The bytes of text in a code page; what it cannot show becomes "?".
std::string in_code_page(const std::wstring& text, UINT codePage) {
    // The first call only asks for the size. When the code page cannot be used (needed of 0 or
    // less), the text's UTF-8 bytes are written instead.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int needed = ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return utf8_of(text);
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), needed, nullptr, nullptr);
    return bytes;
}

// Loops because WriteFile may write fewer bytes than asked. Each call is capped at 1 GiB so its
// size fits a DWORD.
bool write_bytes(HANDLE handle, std::string_view bytes, ErrorCause& failure) {
    while (!bytes.empty()) {
        DWORD done = 0;
        const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(handle, bytes.data(), size, &done, nullptr)) {
            failure = ErrorCause::system(::GetLastError());
            return false;
        }
        bytes.remove_prefix(done);
    }
    return true;
}

// Writes at most 8192 UTF-16 units per call. A call that reports nothing written counts as a
// failure, so the loop cannot spin forever.
bool write_console(HANDLE handle, std::wstring_view text, ErrorCause& failure) {
    while (!text.empty()) {
        DWORD done = 0;
        const auto size = static_cast<DWORD>(std::min<std::size_t>(text.size(), 8192));
        if (!::WriteConsoleW(handle, text.data(), size, &done, nullptr) || done == 0) {
            failure = ErrorCause::system(::GetLastError());
            return false;
        }
        text.remove_prefix(done);
    }
    return true;
}

// Shared by show_in_place and clear_in_place; it counts UTF-16 units of the last shown text, not
// screen columns.
std::size_t shownWidth = 0;  // characters of the progress line on the console

}  // namespace

bool write_text(Stream stream, const std::string& utf8, ErrorCause& failure) {
    const HANDLE handle = handle_of(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        failure = ErrorCause::system(ERROR_INVALID_HANDLE);
        return false;
    }
    // A console window gets UTF-16 through WriteConsoleW, so no code page conversion can lose
    // characters there.
    if (is_console(handle)) return write_console(handle, wide_of(utf8), failure);
    // A file or a pipe: the console's code page, Windows' own line ends.
    std::string text;
    // The '\n' byte never occurs inside a multibyte UTF-8 sequence, so putting a CR before each
    // one cannot split a character.
    for (char c : utf8) {
        if (c == '\n') text += '\r';
        text += c;
    }
    UINT codePage = ::GetConsoleOutputCP();
    if (codePage == 0) codePage = ::GetACP();  // no console at all
    return write_bytes(handle, in_code_page(wide_of(text), codePage), failure);
}

bool error_is_terminal() { return is_console(handle_of(Stream::Err)); }

bool output_is_terminal() { return is_console(handle_of(Stream::Out)); }

// After a 30-unit line, a 25-unit one gets 5 blanks appended so nothing of the old line stays
// visible. Write failures are ignored, so progress is never reported as an error.
void show_in_place(const std::string& utf8) {
    const std::wstring text = wide_of(utf8);
    std::wstring line = L"\r" + text;
    // Blanks over what a longer earlier text left.
    if (text.size() < shownWidth) line.append(shownWidth - text.size(), L' ');
    shownWidth = text.size();
    ErrorCause ignored;
    write_console(handle_of(Stream::Err), line, ignored);
}

// Blanks out the last shown width and returns the cursor to the start of the line, so the next
// status line starts on a clear line.
void clear_in_place() {
    ErrorCause ignored;
    write_console(handle_of(Stream::Err), L"\r" + std::wstring(shownWidth, L' ') + L"\r", ignored);
    shownWidth = 0;
}

// The first call gives the size including the terminator, the second the length without it. A
// length not below the buffer means the folder changed between the two calls, and empty is
// returned.
std::string current_folder() {
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring folder(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed) return {};
    folder.resize(length);
    return utf8_of(folder);
}

namespace {

// Both the pattern and each found name pass through here, so matching ignores letter case. wchar_t
// and char16_t are both 16-bit on Windows, so the units copy across unchanged.
std::u16string upper_case(std::wstring text) {
    if (!text.empty()) ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return std::u16string(text.begin(), text.end());
}

}  // namespace

std::vector<std::string> expand_wildcards(const std::string& argument, const std::string& cwd) {
    // The folder as given ("", "sub\\", "C:"), then the name.
    const std::size_t cut = argument.find_last_of("\\/:") + 1;
    const std::string given = argument.substr(0, cut);
    // Wildcards in the folder part are never expanded; such an argument is returned whole.
    if (!has_wildcards(argument.substr(cut)) || has_wildcards(given)) return {argument};
    const std::string folder = given.empty() ? cwd : absolute_path(given, cwd, PathStyle::Windows);
    if (folder.empty()) return {argument};  // the current folder cannot be told
    const std::u16string pattern = upper_case(wide_of(argument.substr(cut)));
    std::vector<std::pair<std::wstring, std::string>> found;  // each name, and the argument for it
    WIN32_FIND_DATAW entry;
    // A folder that already ends in a backslash, such as 'C:\\', gets only '*'.
    const std::string everything = folder + (folder.back() == '\\' ? "*" : "\\*");
    const HANDLE search = ::FindFirstFileExW(platform::windows_path(everything).c_str(), FindExInfoBasic, &entry,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            // Each result keeps the folder exactly as the user spelt it, followed by the found
            // name.
            if (wildcard_matches(pattern, upper_case(name))) found.emplace_back(name, given + utf8_of(name));
        } while (::FindNextFileW(search, &entry));
        ::FindClose(search);
    }
    if (found.empty()) return {argument};
    // By name, in any letter case, as Explorer lists a folder by name.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return ::CompareStringOrdinal(a.first.c_str(), -1, b.first.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    });
    std::vector<std::string> arguments;
    for (auto& [name, spelt] : found) arguments.push_back(std::move(spelt));
    return arguments;
}

bool is_plain_folder(const std::string&) { return true; }  // Windows takes ".." by the spelling alone

// Only failures tied to a file path are rewritten; every other message kind is returned unchanged.
RunMessage told_plainly(const RunMessage& message) {
    using Kind = RunMessage::Kind;
    if (message.kind != Kind::CannotOpen && message.kind != Kind::CannotRead && message.kind != Kind::CannotCreate &&
        message.kind != Kind::CannotWrite && message.kind != Kind::CannotProcess)
        return message;
    // With no backslash, npos + 1 is 0 and the whole path is taken as the name.
    const std::string name = message.path.substr(message.path.find_last_of('\\') + 1);
    RunMessage told = message;
    if (is_device_name(name)) {
        // The device name is the part before the first dot, with trailing spaces dropped: 'CON
        // .lst' gives 'CON'.
        std::string device = name.substr(0, name.find('.'));
        while (!device.empty() && device.back() == ' ') device.pop_back();
        told.cause = ErrorCause::other(device + " はデバイスの名前で、ファイルではありません");
    } else if (has_wildcards(name)) {
        // A name still holding wildcards is a pattern that expand_wildcards kept because it
        // matched nothing.
        told.cause = ErrorCause::system(ERROR_FILE_NOT_FOUND);
    }
    return told;
}

void end_on_stop_signals() { signal_cleanup::end_program_on_console_stop(); }

}  // namespace tovrik::cli
