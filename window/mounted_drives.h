#pragma once
// What stands for drives here: the mounted file systems a user can browse,
// named by their mount points.

#include <QString>
#include <QStringList>

namespace tovrik {

// Mount points from a mount table in the format of /proc/self/mounts, for the
// file systems a user can browse: the root first, then disks, removable media
// and network shares, sorted. Kernel and memory file systems, system areas
// and read-only package images are left out.
QStringList browsable_mount_points(const QString& mountTableText);

// The mount points of the mount table file that are folders now; the root
// always comes first, even when the table cannot be read.
QStringList browsable_drives(const QString& mountTablePath);

// The drive (one of the mount points) that holds the folder: the longest one
// that is the folder itself or one of its parents.
QString drive_of_folder(const QStringList& drives, const QString& folder);

}  // namespace tovrik
