#include "window/mounted_drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "form/mount_table.h"

namespace tovrik {

namespace {

const QString Root = QStringLiteral("/");

bool is_same_or_below(const QString& path, const QString& folder) {
    if (folder == Root) return path.startsWith(Root);
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

QStringList browsable_mount_points(const QString& mountTableText) {
    QStringList mountPoints;
    for (const std::string& mountPoint : form::browsable_mount_points(mountTableText.toStdString())) {
        mountPoints.append(QString::fromStdString(mountPoint));
    }
    return mountPoints;
}

QStringList browsable_drives(const QString& mountTablePath) {
    QFile table(mountTablePath);
    QString text;
    if (table.open(QIODevice::ReadOnly)) text = QString::fromUtf8(table.readAll());
    QStringList drives;
    for (const QString& mountPoint : browsable_mount_points(text)) {
        // Single files are bind-mounted too (containers do it); only folders are drives.
        if (mountPoint == Root || QFileInfo(mountPoint).isDir()) drives.append(mountPoint);
    }
    return drives;
}

QString drive_of_folder(const QStringList& drives, const QString& folder) {
    QString best = Root;
    for (const QString& drive : drives) {
        if (is_same_or_below(folder, drive) && drive.size() > best.size()) best = drive;
    }
    return best;
}

}  // namespace tovrik
