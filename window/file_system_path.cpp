/*
 * Works on slash-separated paths as plain bytes, with three calls into the system: getcwd to make
 * a path absolute, stat and access to test a folder, and readlink of /proc/self/exe to find the
 * program.
 */
#include "window/file_system_path.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrik {

QByteArray clean_absolute_path(const QByteArray& path) {
    QByteArray full = path;
    if (!full.startsWith('/')) {
        char here[PATH_MAX];
        // When getcwd fails, a relative path is taken from the root.
        full = (::getcwd(here, sizeof here) ? QByteArray(here) : QByteArray("/")) + '/' + full;
    }
    QList<QByteArray> names;
    for (const QByteArray& name : full.split('/')) {
        if (name.isEmpty() || name == ".") continue;
        // Names are resolved as text without following links, and ".." at the root is dropped, so
        // /../a becomes /a.
        if (name == "..") {
            if (!names.isEmpty()) names.removeLast();
            continue;
        }
        names.append(name);
    }
    QByteArray clean;
    for (const QByteArray& name : names) clean += '/' + name;
    // From /home, "a//./b/../c/" gives /home/a/c; when no name is left, as for /.., the result is
    // /.
    return clean.isEmpty() ? QByteArray("/") : clean;
}

QByteArray parent_folder(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // slash <= 0 covers a path with no slash and one just below the root: parent_folder("/a") is
    // /.
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray last_name(const QByteArray& path) {
    if (path == "/") return path;
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray path_in_folder(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool is_same_or_below(const QByteArray& path, const QByteArray& folder) {
    // The root is handled apart because folder + '/' would be "//", which no cleaned path starts
    // with.
    if (folder == "/") return path.startsWith('/');
    return path == folder || path.startsWith(folder + '/');
}

bool folder_is_readable(const QByteArray& folder) {
    struct stat st {};
    return ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && ::access(folder.constData(), R_OK | X_OK) == 0;
}

QByteArray program_folder() {
    // Qt gives the folder as text, which loses a name that is not UTF-8.
    char target[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", target, sizeof target);
    // readlink adds no terminating null and fills the whole buffer when the target is longer, so
    // only a strictly shorter result is taken as the whole path.
    if (size > 0 && static_cast<std::size_t>(size) < sizeof target) {
        return parent_folder(QByteArray(target, static_cast<qsizetype>(size)));
    }
    return QFile::encodeName(QCoreApplication::applicationDirPath());
}

}  // namespace tovrik
