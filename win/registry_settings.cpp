/*
 * Keeps settings as values under kSettingsKey in HKEY_CURRENT_USER. read fetches a value's type
 * and raw bytes into a wide string, and readFlag and readText check that type and convert the
 * bytes. write creates the key when needed and sets one value for writeFlag and writeText. Each
 * call opens and closes the key, so no handle is held between calls.
 */
#include "win/registry_settings.h"

#include <cstring>

#include "extract/text/utf16.h"

namespace tovrik::win {

// The key's full path, in UTF-8.
std::string RegistrySettings::place() const { return "HKEY_CURRENT_USER\\" + utf8_of(std::wstring_view(kSettingsKey)); }

RegistrySettings::Found RegistrySettings::read(const std::string& name, DWORD& type, std::wstring& bytes) const {
    HKEY key = nullptr;
    const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key);
    if (opened == ERROR_FILE_NOT_FOUND) return Found::Missing;  // nothing kept yet
    if (opened != ERROR_SUCCESS) return Found::Unreadable;
    const std::wstring valueName = wide_of(name);
    DWORD size = 0;
    // The first query passes no buffer and only learns the size in bytes; the second fetches into
    // a buffer one unit longer than that.
    LSTATUS status = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        bytes.assign(size / sizeof(wchar_t) + 1, L'\0');
        status = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
        // An odd byte count is rounded up a unit: 7 bytes keep 4 units.
        bytes.resize(size / sizeof(wchar_t) + size % sizeof(wchar_t));
    }
    RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND) return Found::Missing;
    return status == ERROR_SUCCESS ? Found::Value : Found::Unreadable;
}

RegistrySettings::Found RegistrySettings::readFlag(const std::string& name, bool& value) {
    DWORD type = REG_NONE;
    std::wstring bytes;
    const Found found = read(name, type, bytes);
    if (found != Found::Value) return found;
    // 2 stands for no flag, so any type but REG_DWORD, or fewer than four bytes, ends as
    // WrongType.
    DWORD number = 2;
    if (type == REG_DWORD && bytes.size() * sizeof(wchar_t) >= sizeof number) std::memcpy(&number, bytes.data(), sizeof number);
    if (number > 1) return Found::WrongType;  // a string, or a number that is no flag
    value = number == 1;
    return Found::Value;
}

RegistrySettings::Found RegistrySettings::readText(const std::string& name, std::string& value) {
    DWORD type = REG_NONE;
    std::wstring text;
    const Found found = read(name, type, text);
    if (found != Found::Value) return found;
    if (type != REG_SZ) return Found::WrongType;
    while (!text.empty() && text.back() == L'\0') text.pop_back();  // the string's end, kept with it
    value = utf8_of(std::wstring_view(text));
    return Found::Value;
}

bool RegistrySettings::write(const std::string& name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    // RegCreateKeyExW opens the key or creates it, so the first write makes it.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS status = RegSetValueExW(key, wide_of(name).c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool RegistrySettings::writeFlag(const std::string& name, bool value) {
    const DWORD number = value ? 1 : 0;
    return write(name, REG_DWORD, &number, sizeof number);
}

bool RegistrySettings::writeText(const std::string& name, const std::string& value) {
    const std::wstring text = wide_of(value);
    // The size counts the terminator: "C:\" is 3 units plus 1, 8 bytes, and readText strips it
    // again.
    return write(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace tovrik::win
