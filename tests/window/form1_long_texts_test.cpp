// Form1 with texts longer than their places: deep folders, long mount points,
// long column names. What the window shows must stay readable and fit.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "window/auto_size_label.h"
#include "window/drive_list_box.h"
#include "window/file_list_box.h"
#include "window/folder_list_box.h"
#include "window/form1.h"
#include "window_test_support.h"

using tovrik::window::Form1;
using tovrik::testing::click_entry;
using tovrik::testing::tool_tip_shown;
using tovrik::testing::write_file;

namespace {

const QString Ellipsis = QStringLiteral("…");

// Nine levels of long folder names below a temporary folder, a path far wider
// than the window; three subfolders below the deepest, more than Dir1 shows.
struct DeepFolder {
    DeepFolder() {
        path = dir.path();
        for (int level = 1; level <= 9; ++level) path += QStringLiteral("/第%1階層のとても長いフォルダ名").arg(level);
        valid = dir.isValid();
        for (const char* sub : {"/下の階層1", "/下の階層2", "/下の階層3"}) {
            valid = valid && QDir().mkpath(path + QString::fromUtf8(sub));
        }
    }
    QString in(const QString& name) const { return path + QLatin1Char('/') + name; }

    QTemporaryDir dir;
    QString path;
    bool valid = false;
};

// Checks that the status line fits the window and shows the text given, whole in its tool tip.
void check_status_fits(const Form1& form, const QString& full, const QString& shownEnd) {
    const tovrik::window::AutoSizeLabel* status = form.Label1;
    const QString shown = status->text();
    QCOMPARE(status->fullText(), full);
    QVERIFY2(shown.endsWith(shownEnd), qPrintable(shown));
    QVERIFY2(shown.contains(Ellipsis), qPrintable(shown));
    QCOMPARE(tool_tip_shown(status->toolTip()), full);
    QVERIFY2(status->geometry().right() < form.width(), qPrintable(shown));
    QVERIFY(status->fontMetrics().horizontalAdvance(shown) <= status->contentsRect().width());
}

}  // namespace

class Form1LongTextsTest : public QObject {
    Q_OBJECT

private slots:
    void statusWiderThanTheWindowLosesItsPathsMiddle();
    void progressWiderThanTheWindowLosesItsPathsMiddle();
    void deepFolderShowsTheCurrentFolderWithItsParentAndSubfolder();
    void longMountPointsStayApartInDrive1();
    void longColumnNameIsShortenedWithTheWholeNameAsToolTip();
};

void Form1LongTextsTest::statusWiderThanTheWindowLosesItsPathsMiddle() {
    DeepFolder deep;
    QVERIFY(deep.valid);
    QVERIFY(write_file(deep.in(QStringLiteral("data.csv")), "id,city\r\n1,Tokyo\r\n2,Osaka\r\n"));
    QVERIFY(write_file(deep.in(QStringLiteral("vanishing.csv")), "id\r\n"));
    QVERIFY(write_file(deep.in(QStringLiteral("find.lst")), "Tokyo\r\n"));

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.openFolder(deep.path));
    QVERIFY(click_entry(form.File1, QStringLiteral("data.csv")));
    QVERIFY(click_entry(form.File2, QStringLiteral("find.lst")));

    // The result: the count stays whole.
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    check_status_fits(form, deep.in(QStringLiteral("find.csv")) + QStringLiteral("へ 1件　出力しました。"),
                      QStringLiteral("/find.csvへ 1件　出力しました。"));
    QVERIFY(form.Label1->text().startsWith(QLatin1Char('/')));

    // A file that cannot be read: the reason stays whole.
    QVERIFY(click_entry(form.File1, QStringLiteral("vanishing.csv")));
    QVERIFY(QFile::remove(deep.in(QStringLiteral("vanishing.csv"))));
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    const QString error = form.Label1->fullText();
    QVERIFY2(error.startsWith(deep.in(QStringLiteral("vanishing.csv"))), qPrintable(error));
    check_status_fits(form, error, error.mid(deep.path.size()));

    // A folder that cannot be opened.
    QVERIFY(!form.openFolder(deep.in(QStringLiteral("gone"))));
    check_status_fits(form, QStringLiteral("フォルダー %1 を開けません。").arg(deep.in(QStringLiteral("gone"))),
                      QStringLiteral("/gone を開けません。"));
    QVERIFY(form.Label1->text().startsWith(QStringLiteral("フォルダー /")));

    // A text that fits shows as it is, with no tool tip.
    QVERIFY(!form.openFolder(QStringLiteral("/gone")));
    QCOMPARE(form.Label1->text(), QStringLiteral("フォルダー /gone を開けません。"));
    QCOMPARE(form.Label1->toolTip(), QString());
}

void Form1LongTextsTest::progressWiderThanTheWindowLosesItsPathsMiddle() {
    DeepFolder deep;
    QVERIFY(deep.valid);
    // Large enough that the run reports its progress on the way.
    QByteArray csv = "key,value\r\n";
    const QByteArray line = "miss,0123456789012345678901234567890123456789012345678901234567890123456789\r\n";
    while (csv.size() < (20 << 20)) csv += line;
    QVERIFY(write_file(deep.in(QStringLiteral("big.csv")), csv));
    QVERIFY(write_file(deep.in(QStringLiteral("find.lst")), "hit\r\n"));

    Form1 form;
    form.setProgressDelay(0);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.openFolder(deep.path));
    QVERIFY(click_entry(form.File1, QStringLiteral("big.csv")));
    QVERIFY(click_entry(form.File2, QStringLiteral("find.lst")));

    int progressShown = 0;
    QTimer watcher;
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, this, [&] {
        const QString full = form.Label1->fullText();
        if (!full.contains(QStringLiteral("を処理中"))) return;
        ++progressShown;
        const QRegularExpression percent(QStringLiteral("/find\\.lst を処理中… \\d+%$"));
        QVERIFY2(percent.match(form.Label1->text()).hasMatch(), qPrintable(form.Label1->text()));
        QVERIFY(form.Label1->text().contains(Ellipsis));
        QCOMPARE(tool_tip_shown(form.Label1->toolTip()), full);
        QVERIFY(form.Label1->geometry().right() < form.width());
    });
    watcher.start();
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    watcher.stop();

    QVERIFY(progressShown > 0);
    QVERIFY(form.Label1->text().endsWith(QStringLiteral("/find.csvへ 0件　出力しました。")));
}

void Form1LongTextsTest::deepFolderShowsTheCurrentFolderWithItsParentAndSubfolder() {
    DeepFolder deep;
    QVERIFY(deep.valid);

    // As the window opens on it, and as it is opened later.
    for (const bool atStart : {true, false}) {
        Form1 form(nullptr, QStringLiteral("/proc/self/mounts"),
                   atStart ? QFile::encodeName(deep.path) : QByteArray());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (!atStart) QVERIFY(form.openFolder(deep.path));

        tovrik::window::FolderListBox* folders = form.Dir1;
        QTreeWidgetItem* current = folders->currentItem();
        QVERIFY(current);
        QCOMPARE(tovrik::window::FolderListBox::folderOf(current), deep.path);
        QCOMPARE(tool_tip_shown(current->toolTip(0)), deep.path);
        const QRect view = folders->viewport()->rect();
        for (const QTreeWidgetItem* shown : {current->parent(), current, current->child(0)}) {
            QVERIFY(shown);
            QVERIFY2(view.contains(folders->visualItemRect(shown)), qPrintable(shown->text(0)));
        }
        // Eleven levels and more indent by no more than a third of the width together,
        // so the deepest names keep room to show.
        int depth = 0;
        for (const QTreeWidgetItem* up = current->child(0); up->parent(); up = up->parent()) ++depth;
        QVERIFY(depth >= 11);
        QVERIFY(folders->indentation() * depth <= folders->width() / 3);
        QVERIFY(folders->visualItemRect(current->child(0)).width() >= view.width() / 2);
    }
}

void Form1LongTextsTest::longMountPointsStayApartInDrive1() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString kingston = dir.path() + QStringLiteral("/media/user/KINGSTON_USB");
    const QString transcend = dir.path() + QStringLiteral("/media/user/TRANSCEND_USB");
    QVERIFY(QDir().mkpath(kingston) && QDir().mkpath(transcend));
    const QString table = dir.filePath(QStringLiteral("mounts"));
    QVERIFY(write_file(table, "/dev/vda / ext4 rw 0 0\n/dev/sdb1 " + kingston.toUtf8() + " vfat rw 0 0\n/dev/sdc1 "
                                  + transcend.toUtf8() + " vfat rw 0 0\n"));

    Form1 form(nullptr, table);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QStringList shown;
    for (const QString& drive : {kingston, transcend}) {
        QVERIFY(form.openFolder(drive));
        QCOMPARE(form.Drive1->drive(), drive);
        const QString text = form.Drive1->shownText();
        shown.append(text);
        QVERIFY2(form.Drive1->fontMetrics().horizontalAdvance(text) < form.Drive1->width(), qPrintable(text));
        QCOMPARE(tool_tip_shown(form.Drive1->toolTip()), drive);
        // Dir1's top entry is the drive: its tool tip names it whole.
        QCOMPARE(tool_tip_shown(form.Dir1->topLevelItem(0)->toolTip(0)), drive);
    }
    // The last names, shortened, still tell the drives apart: a part of each
    // of their own (the start or the end of the name) shows.
    const auto ownPart = [](const QString& text, const char* start, const char* end) {
        return text.endsWith(QStringLiteral("_USB")) && (text.contains(QString::fromLatin1(start)) || text.contains(QString::fromLatin1(end)));
    };
    QVERIFY2(ownPart(shown[0], "/KIN", "STON_USB"), qPrintable(shown[0]));
    QVERIFY2(ownPart(shown[1], "/TRA", "CEND_USB"), qPrintable(shown[1]));

    // The list dropped down shows every mount point whole.
    form.Drive1->showPopup();
    const QFontMetrics metrics = form.Drive1->view()->fontMetrics();
    QVERIFY(form.Drive1->view()->width() > metrics.horizontalAdvance(transcend));
    form.Drive1->hidePopup();
}

void Form1LongTextsTest::longColumnNameIsShortenedWithTheWholeNameAsToolTip() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString longName = QString(3000, QChar(u'長'));
    const QString wideName = QStringLiteral("お届け先の郵便番号と住所と電話番号");
    QVERIFY(write_file(dir.filePath(QStringLiteral("wide.csv")),
                       tovrik::testing::to_cp932(longName + QLatin1Char(',') + wideName + QStringLiteral(",番号\r\n"))));

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.openFolder(dir.path()));
    QVERIFY(click_entry(form.File1, QStringLiteral("wide.csv")));

    for (std::size_t c = 0; c < 2; ++c) {
        const QCheckBox* box = form.km[c];
        QVERIFY(box->isChecked());
        QVERIFY2(box->text().endsWith(Ellipsis), qPrintable(box->text()));
        QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) <= box->width());
    }
    // The window reads the first KiB of a name: as much shows in the tool tip, marked as going on.
    const QString longTip = tool_tip_shown(form.km[0]->toolTip());
    QVERIFY(longTip.size() > 300 && longTip.size() < 1000);
    QVERIFY(longTip.endsWith(Ellipsis));
    QVERIFY(longName.startsWith(longTip.chopped(1)));
    QCOMPARE(tool_tip_shown(form.km[1]->toolTip()), wideName);
    QCOMPARE(form.km[2]->text(), QStringLiteral("番号"));
    QCOMPARE(form.km[2]->toolTip(), QString());
    QVERIFY(!form.Frame1->grab().isNull());
}

QTEST_MAIN(Form1LongTextsTest)
#include "form1_long_texts_test.moc"
