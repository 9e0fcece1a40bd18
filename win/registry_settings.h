#pragma once
// The user's settings on Windows: values under HKEY_CURRENT_USER\Software\Tovrik,
// a DWORD of 0 or 1 for each find option and a string for the folder shown
// last. A key that cannot be opened, a value of the wrong type and a write
// that fails are told to the model, which falls back to the defaults and
// says so (form/form1_settings.h).

#include <windows.h>

#include <string>

#include "form/form1_settings.h"

namespace tovrik::win {

inline constexpr wchar_t kSettingsKey[] = L"Software\\Tovrik";

class RegistrySettings : public form::SettingsStore {
public:
    std::string place() const override;
    Found readFlag(const std::string& name, bool& value) override;
    Found readText(const std::string& name, std::string& value) override;
    bool writeFlag(const std::string& name, bool value) override;
    bool writeText(const std::string& name, const std::string& value) override;

private:
    // The value's type and bytes; Missing when the key or the value is not there.
    Found read(const std::string& name, DWORD& type, std::wstring& bytes) const;
    bool write(const std::string& name, DWORD type, const void* data, DWORD size);
};

}  // namespace tovrik::win
