#pragma once
// Tells when files come and go in one folder (the one the window shows), from
// the system's change notices (QFileSystemWatcher: inotify on Linux). A burst
// of notices, as a program saving a file or a copy of many files makes, is
// told once, a short while after the last of them.

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace tovrik::window {

class FolderWatcher : public QObject {
    Q_OBJECT
public:
    explicit FolderWatcher(QObject* parent = nullptr);
    ~FolderWatcher() override;

    // Watches this folder (the file system's bytes) instead of the one before;
    // the same folder again changes nothing.
    void watch(const QByteArray& folder);
    QByteArray folder() const { return folder_; }

signals:
    void folderChanged();

private:
    void stopWatching();

    QFileSystemWatcher watcher_;
    QTimer settle_;       // runs from a notice until the burst is over
    QByteArray folder_;   // the folder watched, empty: none
    int folderFd_ = -1;   // the folder held open when its name has no text spelling (watched by /proc/self/fd)
};

}  // namespace tovrik::window
