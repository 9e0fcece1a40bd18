#include "window/ini_settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>

namespace tovrik::window {

namespace {

QString key_of(const std::string& name) { return QString::fromStdString(name); }

}  // namespace

IniSettings::IniSettings(QString fileName) : fileName_(std::move(fileName)) {}

QString IniSettings::userFileName() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tovrik"), QStringLiteral("Tovrik")).fileName();
}

std::string IniSettings::place() const { return fileName_.toStdString(); }

// Each value is read and written with a QSettings of its own, so that each one's
// status is its own: QSettings keeps the first error it met.
QVariant IniSettings::read(const std::string& name, Found& found) const {
    // QSettings passes over a file it may not read as if it were empty.
    const QFileInfo file(fileName_);
    if (file.exists() && (!file.isFile() || !file.isReadable())) {
        found = Found::Unreadable;
        return {};
    }
    const QSettings settings(fileName_, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        found = Found::Unreadable;
        return {};
    }
    QVariant value = settings.value(key_of(name));
    found = value.isValid() ? Found::Value : Found::Missing;
    return value;
}

IniSettings::Found IniSettings::readFlag(const std::string& name, bool& value) {
    Found found;
    const QVariant read = this->read(name, found);
    if (found != Found::Value) return found;
    // The file says "true" or "false"; a flag this program wrote is still one.
    if (read.typeId() == QMetaType::Bool) {
        value = read.toBool();
    } else if (read.typeId() == QMetaType::QString && (read.toString() == u"true" || read.toString() == u"false")) {
        value = read.toString() == u"true";
    } else {
        return Found::WrongType;
    }
    return Found::Value;
}

IniSettings::Found IniSettings::readText(const std::string& name, std::string& value) {
    Found found;
    const QVariant read = this->read(name, found);
    if (found != Found::Value) return found;
    // A text that is not UTF-8 (a folder named in Shift JIS) is kept as bytes.
    if (read.typeId() == QMetaType::QByteArray) {
        value = read.toByteArray().toStdString();
    } else if (read.typeId() == QMetaType::QString) {
        value = read.toString().toStdString();
    } else {
        return Found::WrongType;  // a list: commas the program never writes unquoted
    }
    return Found::Value;
}

bool IniSettings::writeFlag(const std::string& name, bool value) {
    QSettings settings(fileName_, QSettings::IniFormat);
    settings.setValue(key_of(name), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool IniSettings::writeText(const std::string& name, const std::string& value) {
    QSettings settings(fileName_, QSettings::IniFormat);
    const QByteArray bytes = QByteArray::fromStdString(value);
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes) {
        settings.setValue(key_of(name), text);
    } else {
        settings.setValue(key_of(name), bytes);
    }
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace tovrik::window
