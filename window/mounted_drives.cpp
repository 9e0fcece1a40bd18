#include "window/mounted_drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace tovrik {

namespace {

const QString Root = QStringLiteral("/");

// Block devices count as disks; these file systems are on disk-like sources too.
const QSet<QString> Network_Types = {
    QStringLiteral("nfs"),  QStringLiteral("nfs4"),       QStringLiteral("cifs"),
    QStringLiteral("smb3"), QStringLiteral("fuse.sshfs"), QStringLiteral("9p"),
    QStringLiteral("virtiofs"),
};

// Disk images of installed packages (snaps) and the like, not the user's data.
const QSet<QString> Image_Types = {QStringLiteral("squashfs"), QStringLiteral("iso9660.snap")};

// Places of the system that a mounted disk may sit in without being the user's.
const QStringList System_Areas = {
    QStringLiteral("/proc"), QStringLiteral("/sys"),  QStringLiteral("/dev"),
    QStringLiteral("/run"),  QStringLiteral("/boot"), QStringLiteral("/snap"),
    QStringLiteral("/var/lib"), QStringLiteral("/etc"),
};

// Removable media that desktops mount below /run.
const QString Run_Media = QStringLiteral("/run/media");

bool is_same_or_below(const QString& path, const QString& folder) {
    if (folder == Root) return path.startsWith(Root);
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The mount table writes space, tab, newline and backslash as \ooo octal escapes.
QString unescape_mount_field(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == QLatin1Char('\\') && i + 3 < field.size()) {
            const QString digits = field.mid(i + 1, 3);
            const bool octal = std::all_of(digits.begin(), digits.end(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('7');
            });
            if (octal) {
                out += QChar(digits.toUShort(nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool is_browsable(const QString& source, const QString& type, const QString& mountPoint) {
    if (mountPoint == Root) return true;
    if (Image_Types.contains(type)) return false;
    const bool inSystemArea = std::any_of(System_Areas.begin(), System_Areas.end(), [&](const QString& area) {
        return is_same_or_below(mountPoint, area);
    });
    if (inSystemArea && !is_same_or_below(mountPoint, Run_Media)) return false;
    return source.startsWith(QLatin1String("/dev/")) || Network_Types.contains(type)
           || (source.startsWith(QLatin1String("//")) && type.startsWith(QLatin1String("smb")));
}

}  // namespace

QStringList browsable_mount_points(const QString& mountTableText) {
    QStringList others;
    const QStringList lines = mountTableText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 3) continue;
        const QString source = unescape_mount_field(fields[0]);
        const QString mountPoint = QDir::cleanPath(unescape_mount_field(fields[1]));
        const QString& type = fields[2];
        if (mountPoint == Root || !is_browsable(source, type, mountPoint)) continue;
        if (!others.contains(mountPoint)) others.append(mountPoint);
    }
    std::sort(others.begin(), others.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    others.prepend(Root);
    return others;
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
