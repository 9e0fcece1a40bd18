#include "window/mounted_drives.h"

#include <QFile>
#include <QFileInfo>

#include <string>

#include "form/mount_table.h"

namespace tovrik::window {

QStringList browsable_drives(const QString& mountTablePath) {
    QFile table(mountTablePath);
    QString text;
    if (table.open(QIODevice::ReadOnly)) text = QString::fromUtf8(table.readAll());
    QStringList drives;
    for (const std::string& found : form::browsable_mount_points(text.toStdString())) {
        const QString mountPoint = QString::fromStdString(found);
        // Single files are bind-mounted too (containers do it); only folders are drives.
        if (mountPoint == QStringLiteral("/") || QFileInfo(mountPoint).isDir()) drives.append(mountPoint);
    }
    return drives;
}

}  // namespace tovrik::window
