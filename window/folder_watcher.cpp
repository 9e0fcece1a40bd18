#include "window/folder_watcher.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace tovrik::window {

namespace {

// How long after the last notice of a burst the folder is read again.
constexpr int kSettleMilliseconds = 150;

}  // namespace

FolderWatcher::FolderWatcher(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
    connect(&settle_, &QTimer::timeout, this, &FolderWatcher::folderChanged);
}

FolderWatcher::~FolderWatcher() { stopWatching(); }

void FolderWatcher::watch(const QByteArray& folder) {
    if (folder == folder_) return;
    stopWatching();
    folder_ = folder;
    if (folder.isEmpty()) return;
    QString path = QFile::decodeName(folder);
    if (QFile::encodeName(path) != folder) {
        // A name that is not text in the locale (Shift JIS under UTF-8) has no
        // QString that names it again: the folder is opened by its bytes and
        // watched through the link to that open folder, which inotify follows.
        folderFd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd_ < 0) return;
        path = QStringLiteral("/proc/self/fd/%1").arg(folderFd_);
    }
    // What came or went between the window's listing and this watch is read once now.
    if (watcher_.addPath(path)) settle_.start();
}

void FolderWatcher::stopWatching() {
    settle_.stop();
    const QStringList watched = watcher_.directories();
    if (!watched.isEmpty()) watcher_.removePaths(watched);
    if (folderFd_ >= 0) ::close(folderFd_);
    folderFd_ = -1;
    folder_.clear();
}

}  // namespace tovrik::window
