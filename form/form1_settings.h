#pragma once
// What the window keeps for its user from one start to the next: the find
// options and the folder it showed last. Each system keeps them its own way
// (a SettingsStore: an INI file in the XDG config folder on Linux, the
// registry under HKEY_CURRENT_USER\Software\Tovrik on Windows); what is kept,
// under which names, and what a value that cannot be read or written becomes
// is decided here, once for both.

#include <string>
#include <string_view>

#include "extract/find_options.h"
#include "form/status_texts.h"

namespace tovrik::form {

struct Form1Settings {
    FindOptions options;
    std::string folder;  // the folder shown last, as the file system names it; empty: none kept
    bool operator==(const Form1Settings&) const = default;
};

// Named values, each a flag or a text, kept where the system keeps a user's settings.
class SettingsStore {
public:
    enum class Found {
        Value,       // read
        Missing,     // never written: the default holds
        WrongType,   // there, but not a value of the kind asked for
        Unreadable,  // the settings cannot be read at all
    };
    virtual ~SettingsStore() = default;
    // Where the settings are kept, as shown to the user (UTF-8): a file's path, a registry key.
    virtual std::string place() const = 0;
    virtual Found readFlag(const std::string& name, bool& value) = 0;
    // A text is the bytes written, a path as the file system names it.
    virtual Found readText(const std::string& name, std::string& value) = 0;
    // False when the value could not be kept.
    virtual bool writeFlag(const std::string& name, bool value) = 0;
    virtual bool writeText(const std::string& name, const std::string& value) = 0;
};

// The name an option is kept by: its command-line flag without "--" ("ignore-case").
std::string setting_name(const FindOptionInfo& option);
inline constexpr std::string_view kFolderSetting = "folder";

struct SettingsRead {
    Form1Settings settings;  // a value that could not be read is its default
    StatusLine problem;      // what went wrong, for the status line; empty: nothing
};

// Reads the settings; a store that cannot be read gives every default, a
// value of the wrong kind its own default, and either says so.
SettingsRead read_settings(SettingsStore& store);

// Keeps the options, or the folder; gives what went wrong, empty when they were kept.
StatusLine write_options(SettingsStore& store, const FindOptions& options);
StatusLine write_folder(SettingsStore& store, const std::string& folder);

}  // namespace tovrik::form
