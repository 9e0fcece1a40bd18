#pragma once
// What stands for drives here: the mounted file systems a user can browse,
// named by their mount points.

#include <QString>
#include <QStringList>

namespace tovrik::window {

// The mount points of the mount table file that are folders now, as
// form::browsable_mount_points picks them (form/mount_table.h); the root
// always comes first, even when the table cannot be read.
QStringList browsable_drives(const QString& mountTablePath);

}  // namespace tovrik::window
