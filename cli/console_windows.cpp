// cli/console.h on Windows.

#include "cli/console.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "extract/platform/signal_cleanup.h"
#include "extract/text/utf16.h"

namespace tovrik::cli {

namespace {

HANDLE handle_of(Stream stream) { return ::GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// The bytes of text in a code page; what it cannot show becomes "?".
std::string in_code_page(const std::wstring& text, UINT codePage) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int needed = ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return utf8_of(text);
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), needed, nullptr, nullptr);
    return bytes;
}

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

std::size_t shownWidth = 0;  // characters of the progress line on the console

}  // namespace

bool write_text(Stream stream, const std::string& utf8, ErrorCause& failure) {
    const HANDLE handle = handle_of(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        failure = ErrorCause::system(ERROR_INVALID_HANDLE);
        return false;
    }
    if (is_console(handle)) return write_console(handle, wide_of(utf8), failure);
    // A file or a pipe: the console's code page, Windows' own line ends.
    std::string text;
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

void show_in_place(const std::string& utf8) {
    const std::wstring text = wide_of(utf8);
    std::wstring line = L"\r" + text;
    // Blanks over what a longer earlier text left.
    if (text.size() < shownWidth) line.append(shownWidth - text.size(), L' ');
    shownWidth = text.size();
    ErrorCause ignored;
    write_console(handle_of(Stream::Err), line, ignored);
}

void clear_in_place() {
    ErrorCause ignored;
    write_console(handle_of(Stream::Err), L"\r" + std::wstring(shownWidth, L' ') + L"\r", ignored);
    shownWidth = 0;
}

std::string current_folder() {
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring folder(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed) return {};
    folder.resize(length);
    return utf8_of(folder);
}

void end_on_stop_signals() { signal_cleanup::end_program_on_console_stop(); }

}  // namespace tovrik::cli
