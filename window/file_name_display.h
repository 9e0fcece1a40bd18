#pragma once
// Names in the file system are bytes. Most are UTF-8 here; names that came from
// Windows (archives, shares, USB sticks) are often Shift JIS. The window shows
// each name as the text it most likely is and keeps the bytes to open it by.

#include <QByteArray>
#include <QString>

namespace tovrik::window {

// A path as shown: each of its names decoded by itself, UTF-8 where it is UTF-8,
// otherwise read as CP932, so a Shift JIS folder below UTF-8 ones shows right,
// and so does a UTF-8 one below it.
QString shown_path(const QByteArray& path);

}  // namespace tovrik::window
