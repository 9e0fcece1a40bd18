/*
 * Turns the find options and the last folder into named values in a SettingsStore, and back again.
 * read_settings asks the store for each option's flag under its setting_name, then for the folder
 * text. If the store is unreadable at any point, everything read so far is dropped and every
 * default is returned with a status line. Values of the wrong type are gathered and reported
 * together. Both write functions report failure through cannot_write, whose status line marks the
 * store's place.
 */
#include "form/form1_settings.h"

#include <vector>

namespace tovrik::form {

namespace {

// A text that names the settings' place, with the place marked as the path a
// narrow status line shortens first.
StatusLine about_place(const std::string& before, const std::string& place, const std::string& after) {
    // The two offsets count bytes of the UTF-8 text: with before "" and a 13-byte place, the path
    // spans 0 to 13.
    return {before + place + after, before.size(), before.size() + place.size()};
}

StatusLine cannot_read(const SettingsStore& store) {
    return about_place("", store.place(), " を読み込めないため、既定の設定を使います。");
}

StatusLine cannot_write(const SettingsStore& store) {
    return about_place("", store.place(), " に設定を保存できません。");
}

}  // namespace

std::string setting_name(const FindOptionInfo& option) {
    std::string_view flag = option.flag;
    // A flag without the leading dashes is kept as it stands.
    if (flag.starts_with("--")) flag.remove_prefix(2);
    return std::string(flag);
}

SettingsRead read_settings(SettingsStore& store) {
    SettingsRead read;
    std::vector<std::string> wrong;
    // Records a wrong-typed name for the report and tells whether the value read replaces the
    // default; Missing keeps the default without a word.
    auto take = [&](SettingsStore::Found found, const std::string& name) {
        if (found == SettingsStore::Found::WrongType) wrong.push_back(name);
        return found == SettingsStore::Found::Value;
    };
    for (const FindOptionInfo& option : kFindOptions) {
        const std::string name = setting_name(option);
        bool on = false;
        const SettingsStore::Found found = store.readFlag(name, on);
        // Returning here discards options already read, so a store failing partway yields all
        // defaults rather than a mix.
        if (found == SettingsStore::Found::Unreadable) return {{}, cannot_read(store)};
        if (take(found, name)) read.settings.options.*option.member = on;
    }
    std::string folder;
    const SettingsStore::Found found = store.readText(std::string(kFolderSetting), folder);
    if (found == SettingsStore::Found::Unreadable) return {{}, cannot_read(store)};
    if (take(found, std::string(kFolderSetting))) read.settings.folder = folder;
    if (!wrong.empty()) {
        std::string names;
        // Names are joined by the Japanese comma: ignore-case and folder give
        // "ignore-case、folder".
        for (const std::string& name : wrong) names += (names.empty() ? "" : "、") + name;
        read.problem = about_place("", store.place(), " の " + names + " が正しくないため、既定値を使います。");
    }
    return read;
}

StatusLine write_options(SettingsStore& store, const FindOptions& options) {
    bool kept = true;
    // writeFlag stands before && so every option is still written after one fails; kept only
    // remembers that some write failed.
    for (const FindOptionInfo& option : kFindOptions) kept = store.writeFlag(setting_name(option), options.*option.member) && kept;
    return kept ? StatusLine{} : cannot_write(store);
}

StatusLine write_folder(SettingsStore& store, const std::string& folder) {
    return store.writeText(std::string(kFolderSetting), folder) ? StatusLine{} : cannot_write(store);
}

}  // namespace tovrik::form
