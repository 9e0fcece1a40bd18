#pragma once
// Folder paths as the file system's bytes: a folder named in Shift JIS has no
// UTF-8 spelling, so the window keeps every path it opens as bytes.

#include <QByteArray>

namespace tovrik {

// The absolute form of a path, with "." and ".." resolved by name and no doubled
// or trailing slashes ("/" stays "/"). A relative path is taken from the current folder.
QByteArray clean_absolute_path(const QByteArray& path);

// The folder that holds a path ("/" for "/" itself and for names just below it).
QByteArray parent_folder(const QByteArray& path);

// The last name of a path ("/" for the root).
QByteArray last_name(const QByteArray& path);

// A name inside a folder.
QByteArray path_in_folder(const QByteArray& folder, const QByteArray& name);

// Whether the path is the folder or lies below it.
bool is_same_or_below(const QByteArray& path, const QByteArray& folder);

// Whether a folder can be listed: it exists, is a folder (or a link to one), and
// may be read and entered.
bool folder_is_readable(const QByteArray& folder);

// The folder that holds the running program, as the file system names it.
QByteArray program_folder();

}  // namespace tovrik
