// What the window shows that stands on its own: which mounts count as drives
// and which drive holds a folder (form/mount_table.h, form/form1_model.h), and
// how column names in CP932 are shown (extract/text/text_conversion.h).

#include <QTest>

#include <string>
#include <string_view>
#include <vector>

#include "extract/text/text_conversion.h"
#include "form/file_system.h"
#include "form/form1_model.h"
#include "form/mount_table.h"

namespace {

// Converts to a QStringList, so that QCOMPARE prints both lists when a row fails.
QStringList as_texts(const std::vector<std::string>& strings) {
    QStringList texts;
    for (const std::string& text : strings) texts.append(QString::fromStdString(text));
    return texts;
}

}  // namespace

class WindowPartsTest : public QObject {
    Q_OBJECT

private slots:
    void browsableMountPointsAreTheUsersDisks_data();
    void browsableMountPointsAreTheUsersDisks();
    void folderBelongsToTheDeepestDriveAboveIt_data();
    void folderBelongsToTheDeepestDriveAboveIt();
    void cp932IsShownAsUnicodeWithMarksForBadBytes_data();
    void cp932IsShownAsUnicodeWithMarksForBadBytes();
};

// Each table is in the /proc/mounts format: device, mount point, type, options and two numbers on
// each line, with a space in a mount point written as \040.
void WindowPartsTest::browsableMountPointsAreTheUsersDisks_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("drives");

    // Even an empty table yields the root, so the window always has at least one drive.
    QTest::newRow("empty table: the root alone") << QString() << QStringList{"/"};
    // Pseudo file systems, the bind-mounted file /etc/hosts and a tmpfs under /mnt all drop out;
    // the overlay mounted at / gives only the root.
    QTest::newRow("container: root only")
        << QStringLiteral("proc /proc proc rw 0 0\nsysfs /sys sysfs rw 0 0\ndevtmpfs /dev devtmpfs rw 0 0\n"
                          "tmpfs /dev/shm tmpfs rw 0 0\noverlay / overlay rw 0 0\n"
                          "/dev/vda /etc/hosts ext4 rw 0 0\ntmpfs /mnt/tools tmpfs ro 0 0\n"
                          "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n")
        << QStringList{"/"};
    // The root comes first and the rest in sorted order; \040 turns into a space; /boot/efi, the
    // per-user tmpfs, the snap loop mount and the portal are left out; /data, listed twice,
    // appears once.
    QTest::newRow("desktop: disks and removable media, sorted, root first")
        << QStringLiteral("/dev/sdc1 /media/user/USB\\040STICK vfat rw 0 0\n/dev/nvme0n1p2 / ext4 rw 0 0\n"
                          "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n/dev/sda1 /data ext4 rw 0 0\n"
                          "/dev/sr0 /run/media/user/CDROM iso9660 ro 0 0\ntmpfs /run/user/1000 tmpfs rw 0 0\n"
                          "/dev/loop3 /snap/core/123 squashfs ro 0 0\nportal /run/user/1000/doc fuse.portal rw 0 0\n"
                          "/dev/sda1 /data ext4 rw 0 0\n")
        << QStringList{"/", "/data", "/media/user/USB STICK", "/run/media/user/CDROM"};
    // NFS, CIFS and an sshfs FUSE mount count as drives and are sorted with the rest.
    QTest::newRow("network shares")
        << QStringLiteral("/dev/sda2 / btrfs rw 0 0\nserver:/export /mnt/nfs nfs4 rw 0 0\n"
                          "//server/share /mnt/smb cifs rw 0 0\nsshfs#me@host: /home/me/remote fuse.sshfs rw 0 0\n")
        << QStringList{"/", "/home/me/remote", "/mnt/nfs", "/mnt/smb"};
}

void WindowPartsTest::browsableMountPointsAreTheUsersDisks() {
    QFETCH(QString, table);
    QFETCH(QStringList, drives);
    // The table is passed as std::string bytes, the same form in which the mount file is read.
    QCOMPARE(as_texts(tovrik::form::browsable_mount_points(table.toStdString())), drives);
}

void WindowPartsTest::folderBelongsToTheDeepestDriveAboveIt_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("drive");
    QTest::newRow("root itself") << "/" << "/";
    QTest::newRow("on the root") << "/home/me" << "/";
    QTest::newRow("a drive's root") << "/media/usb" << "/media/usb";
    QTest::newRow("inside a drive") << "/media/usb/a/b" << "/media/usb";
    QTest::newRow("inside a drive inside a drive") << "/media/usb/inner/x" << "/media/usb/inner";
    // "/media/usbstick" begins with "/media/usb" as text, but a drive must match whole path names,
    // so this folder belongs to the root.
    QTest::newRow("a name that only begins like a drive") << "/media/usbstick" << "/";
}

void WindowPartsTest::folderBelongsToTheDeepestDriveAboveIt() {
    QFETCH(QString, folder);
    QFETCH(QString, drive);
    // The drives are nested, so a folder under /media/usb/inner lies under three of them and must
    // get the deepest one.
    const std::vector<std::string> drives{"/", "/media/usb", "/media/usb/inner"};
    QCOMPARE(QString::fromStdString(tovrik::form::drive_of_folder(tovrik::form::native_file_system(), drives,
                                                                  folder.toStdString())),
             drive);
}

void WindowPartsTest::cp932IsShownAsUnicodeWithMarksForBadBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // ASCII, including & and quotes, passes through unchanged with no escaping.
    QTest::newRow("ASCII") << QByteArray(" a&b \"c\" ") << QStringLiteral(" a&b \"c\" ");
    QTest::newRow("kana and kanji") << QByteArray("\x8e\xf3\x92\x8d\x83\x5c\x83\x74\x83\x40\x81\x5b")
                                    << QStringLiteral("受注ソファー");
    QTest::newRow("half-width kana") << QByteArray("\xba\xb0\xc4\xde") << QStringLiteral("ｺｰﾄﾞ");
    QTest::newRow("CP932 additions: circled one, wave dash") << QByteArray("\x87\x40\x81\x60")
                                                             << QStringLiteral("①～");
    // A byte that starts no character becomes one U+FFFD, and the letters around it are kept.
    QTest::newRow("byte that is no character") << QByteArray("a\x80z") << QStringLiteral("a\uFFFDz");
    // A lead byte with nothing after it becomes a single U+FFFD instead of being dropped.
    QTest::newRow("lead byte at the end") << QByteArray("ab\x82") << QStringLiteral("ab\uFFFD");
    // Only the lead byte is replaced: the space that cannot complete it is kept as a space rather
    // than swallowed.
    QTest::newRow("lead byte before a byte that cannot follow it")
        << QByteArray("\x82\x20x") << QStringLiteral("\uFFFD x");
    // No bytes give an empty string.
    QTest::newRow("empty") << QByteArray() << QString();
}

void WindowPartsTest::cp932IsShownAsUnicodeWithMarksForBadBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    // The size is passed explicitly, so the view covers exactly the QByteArray's bytes; the UTF-8
    // result is read back with fromStdString, which takes UTF-8.
    const std::string text =
        tovrik::decode_for_display(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                   tovrik::Encoding::Cp932);
    QCOMPARE(QString::fromStdString(text), shown);
}

// No QApplication is created, since none of these functions needs widgets.
QTEST_APPLESS_MAIN(WindowPartsTest)
#include "window_parts_test.moc"
