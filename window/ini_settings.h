#pragma once
// The user's settings on Linux: an INI file in the XDG config folder, as
// QSettings writes one ($XDG_CONFIG_HOME/Tovrik/Tovrik.ini, or
// ~/.config/Tovrik/Tovrik.ini). A file that cannot be read, a value of the
// wrong kind and a write that fails are told to the model, which falls back
// to the defaults and says so (form/form1_settings.h).

#include <QString>
#include <QVariant>

#include "form/form1_settings.h"

namespace tovrik::window {

class IniSettings : public form::SettingsStore {
public:
    explicit IniSettings(QString fileName);

    // The user's own file, where the desktop keeps a program's settings.
    static QString userFileName();

    std::string place() const override;
    Found readFlag(const std::string& name, bool& value) override;
    Found readText(const std::string& name, std::string& value) override;
    bool writeFlag(const std::string& name, bool value) override;
    bool writeText(const std::string& name, const std::string& value) override;

private:
    QVariant read(const std::string& name, Found& found) const;

    QString fileName_;
};

}  // namespace tovrik::window
