// Form1 driven as a user drives it, on real files in temporary folders.

#include <cstdio>
#include <string_view>

#include <QCheckBox>
#include <QFile>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "window/auto_size_label.h"
#include "window/drive_list_box.h"
#include "window/file_list_box.h"
#include "window/folder_list_box.h"
#include "window/form1.h"
#include "window_test_support.h"

using tovrik::window::Form1;
using tovrik::testing::click_entry;
using tovrik::testing::double_click_folder;
using tovrik::testing::folder_entries;
using tovrik::testing::make_folder_named;
using tovrik::testing::read_file;
using tovrik::testing::read_file_named;
using tovrik::testing::remove_folder_named;
using tovrik::testing::shown_caption;
using tovrik::testing::to_cp932;
using tovrik::testing::write_file;
using tovrik::testing::write_file_named;

namespace {

// Shows the window as the user sees it and opens a folder in it.
bool show_on_folder(Form1& form, const QString& folder) {
    // The && stops at the first failure: if the window never becomes exposed, openFolder is not
    // called and the helper returns false, so the test fails on its QVERIFY.
    form.show();
    return QTest::qWaitForWindowExposed(&form) && form.openFolder(folder);
}

// Builds the path of name inside dir with QTemporaryDir::filePath. It is used both for files the
// test writes and for paths the form is expected to report.
QString in(const QTemporaryDir& dir, const QString& name) {
    return dir.filePath(name);
}

}  // namespace

// Each private slot runs as its own test case. A slot ending in _data supplies the rows for the
// slot of the same name, which then runs once per row.
class Form1Test : public QObject {
    Q_OBJECT

private slots:
    void loadShowsEmptyStatusTickedHeaderBlankColumnsAndOwnFolder();

    void folderChangeMovesBothListsTogether();
    void folderListShowsPathDownFromRootThenSubfolders();
    void openingAFolderWithEnterMakesItCurrent();
    void unreadableFolderLeavesListsAndSaysSo();
    void drivesKeepTheirOwnCurrentFolder();
    void driveNamedInCp932ShowsDecoded();
    void unreadableDriveLeavesFolderAndSaysSo();

    void choosingCsvNamesAndTicksItsColumns_data();
    void choosingCsvNamesAndTicksItsColumns();
    void secondCsvClearsTheFirstOnesBoxes();
    void csvThatCannotBeOpenedLeavesBoxesBlankAndSaysWhy();
    void filesNamedInShiftJisAreListedAndUsed();
    void folderNamedInShiftJisIsListedShownAndOpened();
    void startsInAFolderNamedInShiftJis();
    void startFolderThatCannotBeOpenedLeavesEveryDriveToChoose();
    void pathsAtStartAndFilesDroppedChooseTheirFiles();

    void startWithMissingChoicesAsksForThem_data();
    void startWithMissingChoicesAsksForThem();
    void startWithTwoListsWritesBothAndShowsTheLaterStatus();
    void tickedBlankBoxChoosesThatColumn();
    void statusLineWidensToItsText();
    void longRunShowsProgressWithBusyCursorAndDropsInput();
    void runRefreshesBothListsAndKeepsTheChoices();
    void folderIsReadAgainKeepingTheChoices_data();
    void folderIsReadAgainKeepingTheChoices();
    void shiftAndControlClicksChooseListFilesAsAListDoes();
    void endButtonClosesTheWindow();
    void enterOnTheFocusedButtonPressesIt_data();
    void enterOnTheFocusedButtonPressesIt();
};

// Checks the state right after construction, before the window is shown. Every one of the 44 km
// boxes is blank and unticked, and all three lists start on the program's own folder.
void Form1Test::loadShowsEmptyStatusTickedHeaderBlankColumnsAndOwnFolder() {
    Form1 form;
    const QString ownFolder = QCoreApplication::applicationDirPath();

    QCOMPARE(form.Label1->text(), QString());
    QVERIFY(form.Check1->isChecked());
    // The count must be exactly 44, because the other tests index km[0] to km[43] and their loops
    // assume that size.
    QCOMPARE(form.km.size(), std::size_t{44});
    for (const QCheckBox* box : form.km) {
        QCOMPARE(box->text(), QString());
        QVERIFY(!box->isChecked());
    }
    QCOMPARE(form.Dir1->path(), ownFolder);
    QCOMPARE(form.File1->path(), ownFolder);
    QCOMPARE(form.File2->path(), ownFolder);
    // This is a prefix check, not equality, because Drive1 shows the mount point that holds the
    // folder. For example, "/" holds any folder under it.
    QVERIFY(ownFolder.startsWith(form.Drive1->drive()));
}

void Form1Test::folderChangeMovesBothListsTogether() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The names mix extension case, a doubled extension, a hidden file and list files. The
    // comparisons below then show which names File1 and File2 take, and in what order.
    for (const char* name : {"b.csv", "A.CSV", "c.Csv", "notes.txt", "x.csv.bak", "Y.LST", "a.lst", ".hidden.csv"}) {
        QVERIFY(write_file(in(dir, QString::fromLatin1(name)), "x\r\n"));
    }
    // A folder whose name ends in .csv must not appear among File1's names.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));  // a folder is no file to list
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(write_file(in(dir, QStringLiteral("sub/inner.csv")), "x\r\n"));
    QVERIFY(write_file(in(dir, QStringLiteral("sub/inner.lst")), "x\r\n"));

    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));

    QCOMPARE(form.Dir1->path(), dir.path());
    QCOMPARE(form.File1->path(), dir.path());
    QCOMPARE(form.File2->path(), dir.path());
    QCOMPARE(form.File1->names(), (QStringList{"A.CSV", "b.csv", "c.Csv"}));
    // Plain byte order would put "Y.LST" first ('Y' is 89, 'a' is 97). Expecting "a.lst" first
    // proves that the list sorts without regard to case.
    QCOMPARE(form.File2->names(), (QStringList{"a.lst", "Y.LST"}));

    // Opening "sub" in Dir1 must move both file lists with it. They then show only sub's files,
    // not the parent's.
    QVERIFY(double_click_folder(form.Dir1, QStringLiteral("sub")));
    QCOMPARE(form.Dir1->path(), in(dir, QStringLiteral("sub")));
    QCOMPARE(form.File1->path(), form.Dir1->path());
    QCOMPARE(form.File2->path(), form.Dir1->path());
    QCOMPARE(form.File1->names(), QStringList{"inner.csv"});
    QCOMPARE(form.File2->names(), QStringList{"inner.lst"});
}

// Dir1 shows the chain from the drive down to the open folder, two more spaces of indent per
// level. Below that come the folder's subfolders, without hidden ones and sorted by name.
void Form1Test::folderListShowsPathDownFromRootThenSubfolders() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"beta", "Alpha", "gamma", ".hidden"}) QVERIFY(QDir(dir.path()).mkdir(QString::fromLatin1(name)));
    QVERIFY(write_file(in(dir, QStringLiteral("file.csv")), "x\r\n"));

    Form1 form;
    QVERIFY(form.openFolder(dir.path()));

    // From the drive that holds the folder down to it, one level further in each time.
    const QString drive = form.Drive1->drive();
    QStringList expected{drive};
    QString indent;
    // mid strips the drive prefix, and SkipEmptyParts drops the empty piece a leading slash would
    // leave. With drive "/" and path "/tmp/abc", the pieces are "tmp" and "abc", indented two and
    // four spaces.
    for (const QString& step : dir.path().mid(drive.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        indent += QStringLiteral("  ");
        expected.append(indent + step);
    }
    indent += QStringLiteral("  ");
    // The subfolders sit one level below the last path piece. ".hidden" is absent, and file.csv is
    // not listed because it is no folder.
    for (const char* sub : {"Alpha", "beta", "gamma"}) expected.append(indent + QString::fromLatin1(sub));
    QCOMPARE(folder_entries(form.Dir1), expected);
    // The highlighted entry must be the opened folder, not the drive at the top of the chain.
    QCOMPARE(tovrik::window::FolderListBox::folderOf(form.Dir1->currentItem()), dir.path());
}

void Form1Test::openingAFolderWithEnterMakesItCurrent() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("next")));
    QVERIFY(write_file(in(dir, QStringLiteral("next/n.lst")), "x\r\n"));

    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));

    form.Dir1->setFocus();
    QTest::keyClick(form.Dir1, Qt::Key_Down);  // moves the highlight only
    QCOMPARE(form.Dir1->path(), dir.path());
    // After the Down key the highlight is on "next", the only subfolder, one row below the open
    // folder. Return opens it, and File2 follows.
    QTest::keyClick(form.Dir1, Qt::Key_Return);
    QCOMPARE(form.Dir1->path(), in(dir, QStringLiteral("next")));
    QCOMPARE(form.File2->names(), QStringList{"n.lst"});

    // Opening the folder already shown is no change: the choices stay.
    QVERIFY(click_entry(form.File2, QStringLiteral("n.lst")));
    // Return on the entry of the folder already open reopens nothing. The File2 choice made by the
    // click above must survive, as the count of 1 shows.
    QTest::keyClick(form.Dir1, Qt::Key_Return);
    QCOMPARE(form.Dir1->path(), in(dir, QStringLiteral("next")));
    QCOMPARE(form.File2->chosenNames().size(), 1);
}

// Each choice reaches the model at once; the list keeps where a Shift range
// starts and what Ctrl adds to.
void Form1Test::shiftAndControlClicksChooseListFilesAsAListDoes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"a.lst", "b.lst", "c.lst", "d.lst", "e.lst"}) QVERIFY(write_file(in(dir, QString::fromLatin1(name)), "x\r\n"));
    QVERIFY(write_file(in(dir, QStringLiteral("data.csv")), "h\r\nx\r\n"));
    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    // The names are sorted, so the comparisons do not depend on the order in which File2 returns
    // its chosen names.
    auto chosen = [&form] {
        QStringList names = form.File2->chosenNames();
        names.sort();
        return names;
    };
    QVERIFY(click_entry(form.File2, QStringLiteral("b.lst")));
    // The plain click on b.lst set the anchor, so the Shift-click takes the whole range from b to
    // d.
    QVERIFY(click_entry(form.File2, QStringLiteral("d.lst"), Qt::ShiftModifier));
    QCOMPARE(chosen(), (QStringList{"b.lst", "c.lst", "d.lst"}));
    // Ctrl-click adds a.lst without losing the range. The Ctrl-click on c.lst after it removes
    // c.lst, leaving a gap between b and d.
    QVERIFY(click_entry(form.File2, QStringLiteral("a.lst"), Qt::ControlModifier));
    QCOMPARE(chosen(), (QStringList{"a.lst", "b.lst", "c.lst", "d.lst"}));
    QVERIFY(click_entry(form.File2, QStringLiteral("c.lst"), Qt::ControlModifier));
    QCOMPARE(chosen(), (QStringList{"a.lst", "b.lst", "d.lst"}));
    // The run has what the list shows: it writes for exactly those.
    QVERIFY(click_entry(form.File1, QStringLiteral("data.csv")));
    // With data.csv and the chosen lists, each chosen list x.lst yields x.csv in the same folder.
    // So a, b and d get an output, and c and e get none.
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        // This is true only for the three lists still chosen when Command1 was clicked: a, b and
        // d.
        const bool wanted = std::string_view(name) != "c" && std::string_view(name) != "e";
        QCOMPARE(QFile::exists(in(dir, QString::fromLatin1(name) + ".csv")), wanted);
    }
}

// openFolder returns false for a path that does not exist. Dir1, its highlighted entry and File1
// stay on the previous folder, and the status line names the path.
void Form1Test::unreadableFolderLeavesListsAndSaysSo() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(in(dir, QStringLiteral("keep.csv")), "x\r\n"));
    const QString missing = in(dir, QStringLiteral("missing"));

    Form1 form;
    QVERIFY(form.openFolder(dir.path()));
    QVERIFY(!form.openFolder(missing));

    QCOMPARE(form.Dir1->path(), dir.path());
    QCOMPARE(tovrik::window::FolderListBox::folderOf(form.Dir1->currentItem()), dir.path());
    QCOMPARE(form.File1->path(), dir.path());
    QCOMPARE(form.File1->names(), QStringList{"keep.csv"});
    // QVERIFY2 prints the whole status text when the check fails, so a wrong message shows in the
    // test log.
    QVERIFY2(form.Label1->text().contains(missing), qPrintable(form.Label1->text()));
    QVERIFY2(form.Label1->text().contains(QStringLiteral("開けません")), qPrintable(form.Label1->text()));
}

// A mount table that adds a disk, mounted in a temporary folder, to the root.
class TwoDrives {
public:
    // Builds disk with a sub folder and one CSV at each level. It also writes a mount table in the
    // /proc/mounts layout: device, mount point, type, options and two numbers. Drive1 is later
    // expected to list only "/" and disk, so the proc line checks that such a mount is left out.
    TwoDrives() {
        disk = in(dir, QStringLiteral("disk"));
        QDir(dir.path()).mkpath(disk + QStringLiteral("/sub"));
        write_file(disk + QStringLiteral("/top.csv"), "x\r\n");
        write_file(disk + QStringLiteral("/sub/deep.csv"), "x\r\n");
        table = in(dir, QStringLiteral("mounts"));
        write_file(table, ("/dev/vda / ext4 rw 0 0\n/dev/sdb1 " + disk.toUtf8() + " vfat rw 0 0\n"
                           "proc /proc proc rw 0 0\n"));
    }
    // dir owns the disk folder and the table file, and removes both when TwoDrives goes out of
    // scope.
    QTemporaryDir dir;
    QString disk;
    QString table;
};

// QVERIFY2 in this void helper returns from the helper only. The failure is recorded, but the
// calling test goes on to its next check.
void choose_drive(Form1& form, const QString& drive) {
    // As with the keys: to the top of the list, then down to the drive.
    const int target = form.Drive1->findText(drive, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(drive));
    form.Drive1->setFocus();
    // Home puts the combo box on row 0, and each Down moves it one row. For the disk at row 1,
    // that is one Down from "/", as a user's key presses would do.
    QTest::keyClick(form.Drive1, Qt::Key_Home);
    for (int step = 0; step < target; ++step) QTest::keyClick(form.Drive1, Qt::Key_Down);
}

void Form1Test::drivesKeepTheirOwnCurrentFolder() {
    TwoDrives drives;
    QVERIFY(drives.dir.isValid());
    // The second argument names the mount table to read, in place of the system's. The form still
    // starts on its own folder, which lies on "/" here.
    Form1 form(nullptr, drives.table);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString ownFolder = QCoreApplication::applicationDirPath();
    // The drives appear in table order, and the proc entry is dropped.
    QCOMPARE(form.Drive1->drives(), (QStringList{"/", drives.disk}));
    QCOMPARE(form.Drive1->drive(), QStringLiteral("/"));

    choose_drive(form, drives.disk);  // never shown before: its root
    QCOMPARE(form.Dir1->path(), drives.disk);
    QCOMPARE(form.File1->path(), drives.disk);
    QCOMPARE(form.File1->names(), QStringList{"top.csv"});
    QCOMPARE(folder_entries(form.Dir1), (QStringList{drives.disk, "  sub"}));

    QVERIFY(double_click_folder(form.Dir1, QStringLiteral("sub")));
    QCOMPARE(form.File1->names(), QStringList{"deep.csv"});

    choose_drive(form, QStringLiteral("/"));  // back where the root drive was left
    QCOMPARE(form.Dir1->path(), ownFolder);
    QCOMPARE(form.File2->path(), ownFolder);

    // Going back to the disk shows the folder last open there, sub, not the disk's root.
    choose_drive(form, drives.disk);
    QCOMPARE(form.Dir1->path(), drives.disk + QStringLiteral("/sub"));
    QCOMPARE(form.File1->names(), QStringList{"deep.csv"});
}

void Form1Test::driveNamedInCp932ShowsDecoded() {
    // A USB stick's label from Windows: the mount point's last name is CP932 (東京), not UTF-8.
    QTemporaryDir dir;
    // The raw bytes are appended after the encoded temporary path, so the last name of the mount
    // point is not valid UTF-8.
    const QByteArray disk = QFile::encodeName(dir.path()) + "/\x93\x8c\x8b\x9e";
    QVERIFY(dir.isValid() && make_folder_named(disk));
    const QString table = dir.filePath(QStringLiteral("mounts"));
    write_file(table, "/dev/vda / ext4 rw 0 0\n/dev/sdb1 " + disk + " vfat rw 0 0\n");
    // The third argument is the folder to start in, given as bytes. Starting on the disk makes
    // Drive1 show that disk.
    Form1 form(nullptr, table, disk);
    const QString shown = dir.path() + QStringLiteral("/東京");
    // Both the list entry and the current drive show the decoded name, not replacement marks.
    QCOMPARE(form.Drive1->drives(), (QStringList{"/", shown}));
    QCOMPARE(form.Drive1->drive(), shown);
}

void Form1Test::unreadableDriveLeavesFolderAndSaysSo() {
    TwoDrives drives;
    QVERIFY(drives.dir.isValid());
    Form1 form(nullptr, drives.table);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString ownFolder = QCoreApplication::applicationDirPath();
    QVERIFY(QDir(drives.disk).removeRecursively());  // the medium is gone

    choose_drive(form, drives.disk);

    // Choosing the missing disk changes no folder. Drive1 goes back to "/", and the status line
    // names the disk with the fixed cannot-open text.
    QCOMPARE(form.Dir1->path(), ownFolder);
    QCOMPARE(form.File1->path(), ownFolder);
    QCOMPARE(form.Drive1->drive(), QStringLiteral("/"));
    QVERIFY2(form.Label1->text().contains(drives.disk), qPrintable(form.Label1->text()));
    QVERIFY2(form.Label1->text().contains(QStringLiteral("開けません")), qPrintable(form.Label1->text()));
}

// Each row gives the bytes of data.csv and the captions expected on the boxes in order. Boxes past
// the last name must stay blank and unticked.
void Form1Test::choosingCsvNamesAndTicksItsColumns_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("names");

    QStringList fortyFour;
    QByteArray fortyFive;
    // Builds the names f0 to f43 and a 45-field line f0 to f44. Only the first 44 fields can reach
    // a box, because km holds 44.
    for (int c = 0; c < 45; ++c) {
        if (c < 44) fortyFour.append(QStringLiteral("f%1").arg(c));
        // (c ? "," : "") puts a comma before every field but the first. c = 0 gives "f0", and c =
        // 1 then appends ",f1".
        fortyFive += (c ? "," : "") + QByteArray("f") + QByteArray::number(c);
    }

    // Only the first line names the boxes. The second line, with four fields, adds no fourth box.
    QTest::newRow("three fields, first line only") << QByteArray("a,b,c\r\n1,2,3,4\r\n") << QStringList{"a", "b", "c"};
    QTest::newRow("45 fields: the first 44") << fortyFive << fortyFour;
    QTest::newRow("no comma: the whole line") << QByteArray("one name only\r\n") << QStringList{"one name only"};
    // Fields are split at every comma, quotes included, and not trimmed. So "\"x,y\"" yields the
    // two names " \"x" and "y\" ".
    QTest::newRow("ampersand, spaces and quotes kept")
        << QByteArray(" a&b , \"x,y\" ,&&,\"\"") << QStringList{" a&b ", " \"x", "y\" ", "&&", "\"\""};
    // The bytes are CP932 with no mark, so the form must tell them from UTF-8 on its own.
    QTest::newRow("Japanese names from CP932")
        << to_cp932(QStringLiteral("受注番号,顧客名,ソファー,表示,①～\r\n"))
        << QStringList{"受注番号", "顧客名", "ソファー", "表示", "①～"};
    // The mark is dropped from the first name, and the character outside the Basic Multilingual
    // Plane survives whole.
    QTest::newRow("Japanese names from UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("受注番号,顧客名,𠮷野\r\n").toUtf8()
        << QStringList{"受注番号", "顧客名", "𠮷野"};
    QTest::newRow("Japanese names from UTF-8 without a mark")
        << QStringLiteral("地域,状態\r\n").toUtf8() << QStringList{"地域", "状態"};
    QTest::newRow("undecodable byte shows a replacement mark")
        << QByteArray("ok,\x80x,\x82") << QStringList{"ok", QStringLiteral("\uFFFDx"), QStringLiteral("\uFFFD")};
    // An empty file gives no name at all. An empty first line, by contrast, gives one blank name,
    // so km[0] is ticked with no caption.
    QTest::newRow("empty file: every box blank") << QByteArray() << QStringList{};
    QTest::newRow("empty first line: one blank name") << QByteArray("\r\nrest\r\n") << QStringList{""};
}

void Form1Test::choosingCsvNamesAndTicksItsColumns() {
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(in(dir, QStringLiteral("data.csv")), contents));

    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    QVERIFY(click_entry(form.File1, QStringLiteral("data.csv")));

    QCOMPARE(form.File1->chosenName(), QStringLiteral("data.csv"));
    for (int c = 0; c < 44; ++c) {
        const QCheckBox* box = form.km[static_cast<std::size_t>(c)];
        // The expected caption is names[c] while c is within names, and the empty string for the
        // remaining boxes.
        const QString expected = c < names.size() ? names[c] : QString();
        QCOMPARE(shown_caption(box), expected);
        QCOMPARE(box->isChecked(), c < names.size());
        // "&" in a name is a character of it, never a keyboard shortcut.
        QVERIFY(QKeySequence::mnemonic(box->text()).isEmpty());
    }
    // A readable CSV leaves the status line empty.
    QCOMPARE(form.Label1->text(), QString());
}

void Form1Test::secondCsvClearsTheFirstOnesBoxes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray wide;
    // 45 fields, w0 to w44, fill all 44 boxes, so km[43] shows "w43".
    for (int c = 0; c < 45; ++c) wide += (c ? "," : "") + QByteArray("w") + QByteArray::number(c);
    QVERIFY(write_file(in(dir, QStringLiteral("1wide.csv")), wide + "\r\n"));
    QVERIFY(write_file(in(dir, QStringLiteral("2narrow.csv")), "p,q,r\r\n"));

    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    QVERIFY(click_entry(form.File1, QStringLiteral("1wide.csv")));
    QCOMPARE(shown_caption(form.km[43]), QStringLiteral("w43"));
    // km[1] is unticked by hand. Choosing the narrow CSV must re-tick boxes 0 to 2 and clear the
    // text and tick of boxes 3 to 43.
    form.km[1]->setChecked(false);

    QVERIFY(click_entry(form.File1, QStringLiteral("2narrow.csv")));

    QCOMPARE(shown_caption(form.km[0]), QStringLiteral("p"));
    QCOMPARE(shown_caption(form.km[1]), QStringLiteral("q"));
    QCOMPARE(shown_caption(form.km[2]), QStringLiteral("r"));
    for (std::size_t c = 0; c < 3; ++c) QVERIFY(form.km[c]->isChecked());
    for (std::size_t c = 3; c < 44; ++c) {
        QCOMPARE(form.km[c]->text(), QString());
        QVERIFY(!form.km[c]->isChecked());
    }

    // Choosing with the keys names the columns the same way.
    QTest::keyClick(form.File1, Qt::Key_Up);
    QCOMPARE(form.File1->chosenName(), QStringLiteral("1wide.csv"));
    QCOMPARE(shown_caption(form.km[43]), QStringLiteral("w43"));
    // Choosing a CSV again names and ticks its boxes anew, undoing the earlier untick of km[1].
    QVERIFY(form.km[1]->isChecked());

    // Unchoosing the CSV (Ctrl-click) chooses none: the boxes keep what they show.
    form.km[1]->setChecked(false);
    QVERIFY(click_entry(form.File1, QStringLiteral("1wide.csv"), Qt::ControlModifier));
    QCOMPARE(form.File1->chosenName(), QString());
    QCOMPARE(shown_caption(form.km[43]), QStringLiteral("w43"));
    QVERIFY(!form.km[1]->isChecked());
    QVERIFY(form.km[2]->isChecked());
}

void Form1Test::filesNamedInShiftJisAreListedAndUsed() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Names as a Windows archive leaves them: Shift JIS bytes, not UTF-8.
    const QByteArray csvName = to_cp932(QStringLiteral("受注.csv"));
    const QByteArray listName = to_cp932(QStringLiteral("東京.LST"));
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    // QTemporaryDir cannot remove names that are not UTF-8.
    const auto removeNames = qScopeGuard([&] {
        for (const QString& name : {QStringLiteral("受注.csv"), QStringLiteral("東京.LST"), QStringLiteral("東京.csv")}) {
            // std::remove takes the raw byte path. Its result is ignored, so a name the test never
            // created does no harm.
            std::remove((folder + to_cp932(name)).constData());
        }
    });
    QVERIFY(write_file_named(folder + csvName, to_cp932(QStringLiteral("地域,品名\r\n東京,電源\r\n大阪,ポンプ\r\n"))));
    QVERIFY(write_file_named(folder + listName, to_cp932(QStringLiteral("東京\r\n"))));

    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    // Both lists show the names decoded from CP932.
    QCOMPARE(form.File1->names(), QStringList{QStringLiteral("受注.csv")});
    QCOMPARE(form.File2->names(), QStringList{QStringLiteral("東京.LST")});
    QVERIFY(click_entry(form.File1, QStringLiteral("受注.csv")));
    QCOMPARE(shown_caption(form.km[1]), QStringLiteral("品名"));
    QVERIFY(click_entry(form.File2, QStringLiteral("東京.LST")));
    // The output is named after the chosen list with .csv. It holds the header and only the row
    // that contains the list's value.
    QTest::mouseClick(form.Command1, Qt::LeftButton);

    const QByteArray output = folder + to_cp932(QStringLiteral("東京.csv"));
    // The output name is in CP932 bytes as well, like the list file it comes from.
    QCOMPARE(read_file_named(output), to_cp932(QStringLiteral("地域,品名\r\n東京,電源\r\n")));
    QVERIFY(form.Label1->text().endsWith(QStringLiteral("へ 1件　出力しました。")));
    // The path in the status line is shown by the file lists' rule, not as mojibake.
    QCOMPARE(form.Label1->fullText(), dir.path() + QStringLiteral("/東京.csvへ 1件　出力しました。"));
}

void Form1Test::pathsAtStartAndFilesDroppedChooseTheirFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const QString data = in(dir, QStringLiteral("data"));
    QVERIFY(write_file(data + QStringLiteral("/orders.csv"), to_cp932(QStringLiteral("受注番号,顧客\r\n"))));
    for (const char* name : {"a.lst", "b.lst"}) QVERIFY(write_file(data + '/' + name, "x\r\n"));
    // A name in Shift JIS bytes, dropped as a file manager gives it: percent-encoded byte for byte.
    const QByteArray tokyo = QFile::encodeName(data) + '/' + to_cp932(QStringLiteral("東京.lst"));
    QVERIFY(write_file_named(tokyo, "x\r\n"));
    const auto removeName = qScopeGuard([&] { std::remove(tokyo.constData()); });
    auto chosenLists = [](const Form1& form) {
        QStringList names = form.File2->chosenNames();
        names.sort();
        return names;
    };

    // As the program's command line gives them, before the window shows.
    Form1 form;
    // openPaths takes byte paths before the window shows: one CSV and one list in the same folder.
    // The form opens their folder, chooses the CSV and names its boxes, and chooses the list.
    QVERIFY(form.openPaths({QFile::encodeName(data + QStringLiteral("/orders.csv")), QFile::encodeName(data + QStringLiteral("/a.lst"))}));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(tovrik::window::FolderListBox::folderOf(form.Dir1->currentItem()), data);
    QCOMPARE(form.File1->chosenName(), QStringLiteral("orders.csv"));
    QCOMPARE(shown_caption(form.km[0]), QStringLiteral("受注番号"));
    QCOMPARE(chosenLists(form), QStringList{QStringLiteral("a.lst")});
    // Paths that open without trouble leave nothing in the status line.
    QCOMPARE(form.Label1->fullText(), QString());

    // Dropped on the window: local files are taken, a web link is not.
    QVERIFY(form.acceptDrops());
    // Sends DragEnter first, and sends the drop only if the form accepted it, as a real drag stops
    // when refused. It returns whether the drop was sent.
    auto drop = [&form](const QList<QUrl>& urls) {
        QMimeData files;
        files.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &dropped);
        return true;
    };
    // A web link is refused at DragEnter, so no drop is sent.
    QVERIFY(!drop({QUrl(QStringLiteral("https://example.com/b.lst"))}));
    // toPercentEncoding keeps "/" and encodes the other bytes outside its unreserved set as %XX.
    // The form must turn them back into the exact byte name of the file.
    QVERIFY(drop({QUrl::fromEncoded("file://" + QByteArray(tokyo).toPercentEncoding("/")),
                  QUrl::fromLocalFile(data + QStringLiteral("/b.lst"))}));
    // Dropped lists are added to a.lst, which was chosen at start. The CSV choice is left alone.
    QCOMPARE(chosenLists(form), (QStringList{QStringLiteral("a.lst"), QStringLiteral("b.lst"), QStringLiteral("東京.lst")}));
    QCOMPARE(form.File1->chosenName(), QStringLiteral("orders.csv"));
}

void Form1Test::csvThatCannotBeOpenedLeavesBoxesBlankAndSaysWhy() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(in(dir, QStringLiteral("named.csv")), "a,b\r\n"));
    QVERIFY(write_file(in(dir, QStringLiteral("vanished.csv")), "x,y,z\r\n"));

    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    QVERIFY(click_entry(form.File1, QStringLiteral("named.csv")));
    QVERIFY(QFile::remove(in(dir, QStringLiteral("vanished.csv"))));  // gone after the list was read

    // Choosing a file that has vanished clears every box, including those named.csv had filled.
    // The status line names the file with the fixed cannot-open text.
    QVERIFY(click_entry(form.File1, QStringLiteral("vanished.csv")));

    for (const QCheckBox* box : form.km) {
        QCOMPARE(box->text(), QString());
        QVERIFY(!box->isChecked());
    }
    QVERIFY2(form.Label1->text().contains(QStringLiteral("vanished.csv")), qPrintable(form.Label1->text()));
    QVERIFY2(form.Label1->text().contains(QStringLiteral("開けません")), qPrintable(form.Label1->text()));
}

// Each row says what to choose before clicking Command1, and which status must show. With nothing
// chosen, the list message shows, so the run asks for the list before the CSV.
void Form1Test::startWithMissingChoicesAsksForThem_data() {
    QTest::addColumn<QString>("csvToChoose");
    QTest::addColumn<QString>("listToChoose");
    QTest::addColumn<QString>("status");

    QTest::newRow("nothing chosen") << QString() << QString() << QStringLiteral("リストファイルを指定して下さい。");
    QTest::newRow("only a CSV") << QStringLiteral("data.csv") << QString()
                                << QStringLiteral("リストファイルを指定して下さい。");
    QTest::newRow("only a list") << QString() << QStringLiteral("A.lst")
                                 << QStringLiteral("CSVファイルを指定して下さい。");
}

void Form1Test::startWithMissingChoicesAsksForThem() {
    QFETCH(QString, csvToChoose);
    QFETCH(QString, listToChoose);
    QFETCH(QString, status);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(in(dir, QStringLiteral("data.csv")), "h\r\nx\r\n"));
    QVERIFY(write_file(in(dir, QStringLiteral("A.lst")), "x\r\n"));

    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    if (!csvToChoose.isEmpty()) QVERIFY(click_entry(form.File1, csvToChoose));
    if (!listToChoose.isEmpty()) QVERIFY(click_entry(form.File2, listToChoose));

    QTest::mouseClick(form.Command1, Qt::LeftButton);

    QCOMPARE(form.Label1->text(), status);
    // Only data.csv and A.lst remain, so no output was written.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), qsizetype{2});  // nothing written
}

void Form1Test::startWithTwoListsWritesBothAndShowsTheLaterStatus() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(in(dir, QStringLiteral("orders.csv")),
                       to_cp932(QStringLiteral("番号,顧客,品名\r\n1,東京,電源\r\n2,大阪,ソファー\r\n3,東京,ポンプ\r\n"))));
    // The line beginning with an apostrophe adds no row to A.csv. Only the two rows holding 東京
    // reach it.
    QVERIFY(write_file(in(dir, QStringLiteral("A.lst")), to_cp932(QStringLiteral("'東京の行\r\n東京\r\n"))));
    QVERIFY(write_file(in(dir, QStringLiteral("B.lst")), to_cp932(QStringLiteral("ソファー\r\n"))));
    QVERIFY(write_file(in(dir, QStringLiteral("C.lst")), "3\r\n"));

    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    QVERIFY(click_entry(form.File1, QStringLiteral("orders.csv")));
    form.km[0]->setChecked(false);  // leave out the number
    // C.lst, then Shift to take A.lst to C.lst, then Ctrl to leave C.lst out again.
    QVERIFY(click_entry(form.File2, QStringLiteral("C.lst")));
    QVERIFY(click_entry(form.File2, QStringLiteral("A.lst"), Qt::ShiftModifier));
    QVERIFY(click_entry(form.File2, QStringLiteral("C.lst"), Qt::ControlModifier));
    // A.lst and B.lst remain chosen, and C.lst is out.
    QCOMPARE(form.File2->chosenNames().size(), 2);

    QTest::mouseClick(form.Command1, Qt::LeftButton);

    // With km[0] unticked, the number column is left out of the header and of every row written.
    QCOMPARE(read_file(in(dir, QStringLiteral("A.csv"))),
             to_cp932(QStringLiteral("顧客,品名\r\n東京,電源\r\n東京,ポンプ\r\n")));
    QCOMPARE(read_file(in(dir, QStringLiteral("B.csv"))), to_cp932(QStringLiteral("顧客,品名\r\n大阪,ソファー\r\n")));
    // No output is written for C.lst, because it was unchosen.
    QVERIFY(!QFile::exists(in(dir, QStringLiteral("C.csv"))));
    // Each list gets its own output, but the status line shows only the later one: B.csv with its
    // one row.
    QCOMPARE(form.Label1->text(), in(dir, QStringLiteral("B.csv")) + QStringLiteral("へ 1件　出力しました。"));

    // Without the header option the first line is only one more line to test.
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    QVERIFY(!form.Check1->isChecked());
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    // The header line is now tested like any row. It holds no ソファー, so only the 大阪 row is written.
    QCOMPARE(read_file(in(dir, QStringLiteral("B.csv"))), to_cp932(QStringLiteral("大阪,ソファー\r\n")));
}

void Form1Test::tickedBlankBoxChoosesThatColumn() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The header names two columns, but each row has three, so km[2] stays blank yet can be
    // ticked.
    QVERIFY(write_file(in(dir, QStringLiteral("short-header.csv")), "id,name\r\n1,one,extra1\r\n2,two,extra2\r\n"));
    QVERIFY(write_file(in(dir, QStringLiteral("pick.lst")), "two\r\n"));

    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    QVERIFY(click_entry(form.File1, QStringLiteral("short-header.csv")));
    QCOMPARE(form.km[2]->text(), QString());
    QTest::mouseClick(form.km[0], Qt::LeftButton);  // untick id
    QTest::mouseClick(form.km[2], Qt::LeftButton);  // tick the blank third column
    QVERIFY(form.km[2]->isChecked());
    QVERIFY(click_entry(form.File2, QStringLiteral("pick.lst")));

    QTest::mouseClick(form.Command1, Qt::LeftButton);

    // A chosen column missing from a line is left out, not written as an empty field. The header
    // "id,name" with columns 1 and 2 chosen gives "name", and the row "2,two,extra2" gives
    // "two,extra2".
    QCOMPARE(read_file(in(dir, QStringLiteral("pick.csv"))), QByteArray("name\r\ntwo,extra2\r\n"));
}

void Form1Test::statusLineWidensToItsText() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int emptyWidth = form.Label1->width();
    const int left = form.Label1->x();

    // With nothing chosen, the click only puts the ask-for-a-list text in the status line.
    QTest::mouseClick(form.Command1, Qt::LeftButton);

    const QString text = form.Label1->text();
    QVERIFY(!text.isEmpty());
    // The label must be at least as wide as the text's drawn width, must be wider than when empty,
    // and must keep its left edge.
    QVERIFY(form.Label1->width() >= form.Label1->fontMetrics().horizontalAdvance(text));
    QVERIFY(form.Label1->width() > emptyWidth);
    QCOMPARE(form.Label1->x(), left);
}

void Form1Test::longRunShowsProgressWithBusyCursorAndDropsInput() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Large enough that the run reports its progress several times on the way.
    QByteArray csv = "key,value\r\n";
    const QByteArray line = "miss,0123456789012345678901234567890123456789012345678901234567890123456789\r\n";
    while (csv.size() < (20 << 20)) csv += line;
    csv += "hit,last\r\n";
    QVERIFY(write_file(in(dir, QStringLiteral("big.csv")), csv));
    QVERIFY(write_file(in(dir, QStringLiteral("find.lst")), "hit\r\n"));

    Form1 form;
    form.setProgressDelay(0);
    QVERIFY(show_on_folder(form, dir.path()));
    QVERIFY(click_entry(form.File1, QStringLiteral("big.csv")));
    QVERIFY(click_entry(form.File2, QStringLiteral("find.lst")));

    // A click on Check1, as a user might make one while the run goes on; outside a run it toggles.
    auto post_click_on_check1 = [&form] {
        const QPointF at = QRectF(form.Check1->rect()).center();
        const QPointF global = form.Check1->mapToGlobal(at);
        // The events are posted, not sent, so they arrive only when an event loop next processes
        // events. During the run, that happens only where the run lets events through.
        QCoreApplication::postEvent(form.Check1, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                                 Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(form.Check1, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    };
    // Outside a run, each posted click toggles Check1: off first, then on again. So the run below
    // starts with the header option ticked.
    post_click_on_check1();
    QCoreApplication::processEvents();
    QVERIFY(!form.Check1->isChecked());
    post_click_on_check1();
    QCoreApplication::processEvents();
    QVERIFY(form.Check1->isChecked());

    // Sees what the window shows each time the run lets it repaint.
    QStringList progressShown;
    bool busyCursorShown = false;
    bool clickPosted = false;
    // A zero-interval timer fires each time the event loop runs. During the run, that shows what
    // the window displays at each point where the run lets events through.
    QTimer watcher;
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (!form.Label1->text().contains(QStringLiteral("を処理中"))) return;
        progressShown.append(form.Label1->text());
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busyCursorShown = cursor && cursor->shape() == Qt::WaitCursor;
        // The click is posted once, at the first progress seen. The checks below expect Check1
        // still ticked, so that click must be dropped.
        if (!clickPosted) post_click_on_check1();
        clickPosted = true;
    });
    watcher.start();
    // The checks after this line rely on the run having ended inside this click. The watcher is
    // then stopped, and the status line holds the final text.
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    watcher.stop();
    // This delivers anything still queued. A posted click left over from the run would toggle
    // Check1 here, before the check on it.
    QCoreApplication::processEvents();

    QVERIFY(!progressShown.isEmpty());
    const QString listPath = in(dir, QStringLiteral("find.lst"));
    // The pattern is the list path, the fixed progress text, then a percentage from 0 to 100. \d
    // covers 0 to 9, [1-9]\d covers 10 to 99, and 100 stands alone, so "05" or "101" fails.
    const QRegularExpression progressText(QRegularExpression::escape(listPath)
                                          + QStringLiteral(" を処理中… (\\d|[1-9]\\d|100)%"));
    for (const QString& shown : progressShown) {
        QVERIFY2(progressText.match(shown).hasMatch(), qPrintable(shown));
    }
    QVERIFY(busyCursorShown);
    QVERIFY(clickPosted);
    QVERIFY2(form.Check1->isChecked(), "a click made during the run took effect");
    // The busy cursor was taken off when the run ended.
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(form.Label1->text(), in(dir, QStringLiteral("find.csv")) + QStringLiteral("へ 1件　出力しました。"));
    // The output holds the header and the single "hit" row.
    QCOMPARE(read_file(in(dir, QStringLiteral("find.csv"))), QByteArray("key,value\r\nhit,last\r\n"));
}

void Form1Test::endButtonClosesTheWindow() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Command2 hides the window.
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

// A folder named in Shift JIS (from a Windows archive or share) holding a CSV and a
// list file, with a folder named in UTF-8 inside it.
struct ShiftJisFolder {
    // Chains the setup with &&, so it stops at the first step that fails, and valid records the
    // result. shown is the same path as the form should display it.
    ShiftJisFolder() {
        top = QFile::encodeName(dir.path());
        folder = top + '/' + to_cp932(QStringLiteral("受注データ"));
        shown = dir.path() + QStringLiteral("/受注データ");
        valid = dir.isValid() && make_folder_named(folder)
                && make_folder_named(folder + '/' + QStringLiteral("十二月").toUtf8())
                && write_file_named(folder + "/orders.csv", "id,city\r\n1,Tokyo\r\n2,Osaka\r\n")
                && write_file_named(folder + "/tokyo.lst", "Tokyo\r\n");
    }
    // The destructor body runs before dir is destroyed, so the byte-named folder is removed first
    // and dir then removes the rest.
    ~ShiftJisFolder() { remove_folder_named(folder); }
    // A copy would run the removal in the destructor a second time.
    ShiftJisFolder(const ShiftJisFolder&) = delete;
    ShiftJisFolder& operator=(const ShiftJisFolder&) = delete;
    QTemporaryDir dir;
    QByteArray top;
    QByteArray folder;
    QString shown;
    bool valid = false;
};

void Form1Test::folderNamedInShiftJisIsListedShownAndOpened() {
    ShiftJisFolder sjis;
    QVERIFY(sjis.valid);
    // A UTF-8 folder next to the CP932 one shows that both kinds are listed together.
    QVERIFY(QDir(sjis.dir.path()).mkdir(QStringLiteral("plain")));

    Form1 form;
    QVERIFY(show_on_folder(form, sjis.dir.path()));
    const QStringList entries = folder_entries(form.Dir1);
    QVERIFY(entries.size() >= 2);
    // Entries are trimmed of their indent. The CP932 folder must come last, right after "plain".
    QCOMPARE(entries.last().trimmed(), QStringLiteral("受注データ"));
    QCOMPARE(entries[entries.size() - 2].trimmed(), QStringLiteral("plain"));

    QVERIFY(double_click_folder(form.Dir1, QStringLiteral("受注データ")));

    // folder() gives the raw bytes used on disk, while path() gives the decoded text shown to the
    // user.
    QCOMPARE(form.Dir1->folder(), sjis.folder);
    QCOMPARE(form.Dir1->path(), sjis.shown);
    QCOMPARE(form.Dir1->currentItem()->text(0), QStringLiteral("受注データ"));
    QCOMPARE(tovrik::testing::tool_tip_shown(form.Dir1->currentItem()->toolTip(0)), sjis.shown);
    QCOMPARE(folder_entries(form.Dir1).last().trimmed(), QStringLiteral("十二月"));
    QCOMPARE(form.File1->path(), sjis.shown);
    QCOMPARE(form.File1->names(), QStringList{"orders.csv"});
    QCOMPARE(form.File2->names(), QStringList{"tokyo.lst"});
    QCOMPARE(form.Label1->text(), QString());

    // A run there reads and writes in that folder.
    QVERIFY(click_entry(form.File1, QStringLiteral("orders.csv")));
    QCOMPARE(shown_caption(form.km[1]), QStringLiteral("city"));
    QVERIFY(click_entry(form.File2, QStringLiteral("tokyo.lst")));
    // The run reads and writes by the byte path, so tokyo.csv lands in the CP932-named folder.
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    QCOMPARE(read_file_named(sjis.folder + "/tokyo.csv"), QByteArray("id,city\r\n1,Tokyo\r\n"));
    QVERIFY2(form.Label1->text().endsWith(QStringLiteral("へ 1件　出力しました。")), qPrintable(form.Label1->text()));

    // And a folder named in UTF-8 inside it opens as well.
    QVERIFY(double_click_folder(form.Dir1, QStringLiteral("十二月")));
    QCOMPARE(form.Dir1->path(), sjis.shown + QStringLiteral("/十二月"));
    // The byte path appends the UTF-8 bytes of the inner name unchanged after the CP932 bytes.
    QCOMPARE(form.Dir1->folder(), sjis.folder + '/' + QStringLiteral("十二月").toUtf8());
}

void Form1Test::startsInAFolderNamedInShiftJis() {
    ShiftJisFolder sjis;
    QVERIFY(sjis.valid);

    // Reads the system's own mount table and starts, without showing the window, in the folder
    // given as bytes.
    Form1 form(nullptr, QStringLiteral("/proc/self/mounts"), sjis.folder);

    QCOMPARE(form.Dir1->folder(), sjis.folder);
    QCOMPARE(form.Dir1->path(), sjis.shown);
    QCOMPARE(form.File1->names(), QStringList{"orders.csv"});
    QCOMPARE(form.Label1->text(), QString());  // nothing to say, no marks for bytes
    // Drive1 shows the mount point that holds the decoded start path.
    QVERIFY(sjis.shown.startsWith(form.Drive1->drive()));
}

// Chooses a drive in Drive1's list as a user does: the list drops down, the
// highlight goes to the drive and Enter takes it, the drive shown too.
void choose_in_drive_list(Form1& form, const QString& drive) {
    // Finds the same exact-match row as choose_drive.
    const int target = form.Drive1->findText(drive, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(drive));
    // showPopup opens the list, and setCurrentIndex moves its highlight. Return in the view then
    // takes that row and closes the popup, as a user's Enter does.
    form.Drive1->showPopup();
    QAbstractItemView* list = form.Drive1->view();
    list->setCurrentIndex(list->model()->index(target, 0));
    QTest::keyClick(list, Qt::Key_Return);
}

void Form1Test::startFolderThatCannotBeOpenedLeavesEveryDriveToChoose() {
    TwoDrives drives;
    QVERIFY(drives.dir.isValid());
    const QByteArray missing = QFile::encodeName(in(drives.dir, QStringLiteral("gone")));

    Form1 form(nullptr, drives.table, missing);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A start folder that cannot be opened shows the cannot-open text and opens no folder. Drive1
    // still shows "/".
    QVERIFY2(form.Label1->text().contains(QStringLiteral("開けません")), qPrintable(form.Label1->text()));
    QCOMPARE(form.Dir1->path(), QString());
    QCOMPARE(form.Drive1->drive(), QStringLiteral("/"));

    // "/" shows in Drive1, yet no folder of it is shown: choosing it opens it.
    choose_in_drive_list(form, QStringLiteral("/"));
    QCOMPARE(form.Dir1->path(), QStringLiteral("/"));
    QCOMPARE(form.File1->path(), QStringLiteral("/"));

    // Once a folder of the drive is shown, choosing the drive again changes nothing.
    QVERIFY(form.openFolder(drives.dir.path()));
    // Choosing "/" again, with one of its folders open, keeps Dir1 on that folder.
    choose_in_drive_list(form, QStringLiteral("/"));
    QCOMPARE(form.Dir1->path(), drives.dir.path());
}

void Form1Test::runRefreshesBothListsAndKeepsTheChoices() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(in(dir, QStringLiteral("orders.csv")), "id,city,item\r\n1,Tokyo,pump\r\n2,Osaka,sofa\r\n"));
    // More list files than File2 shows at once, so it scrolls.
    for (int i = 0; i < 30; ++i) {
        // arg pads to two digits, so i = 7 gives "l07.lst". The names then sort as their numbers
        // do, and l27 and l29 fall near the end.
        QVERIFY(write_file(in(dir, QStringLiteral("l%1.lst").arg(i, 2, 10, QLatin1Char('0'))), "Tokyo\r\n"));
    }

    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    QVERIFY(click_entry(form.File1, QStringLiteral("orders.csv")));
    form.km[0]->setChecked(false);
    // The last entries are chosen, so File2 must have scrolled to show them; the check on scrolled
    // proves it did.
    QVERIFY(click_entry(form.File2, QStringLiteral("l27.lst")));
    QVERIFY(click_entry(form.File2, QStringLiteral("l29.lst"), Qt::ControlModifier));
    const int scrolled = form.File2->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    QTest::mouseClick(form.Command1, Qt::LeftButton);

    // The outputs show at once, in name order, and the CSV stays chosen.
    QCOMPARE(form.File1->names(), (QStringList{"l27.csv", "l29.csv", "orders.csv"}));
    QCOMPARE(form.File1->chosenName(), QStringLiteral("orders.csv"));
    QCOMPARE(form.File1->chosenNames().size(), 1);
    // The boxes are not named afresh: what the user unticked stays unticked.
    QVERIFY(!form.km[0]->isChecked());
    QVERIFY(form.km[1]->isChecked());
    QStringList chosenLists = form.File2->chosenNames();
    chosenLists.sort();
    QCOMPARE(chosenLists, (QStringList{"l27.lst", "l29.lst"}));
    // After the run, File2 keeps its scroll position and its current entry, the last one clicked.
    QCOMPARE(form.File2->verticalScrollBar()->value(), scrolled);
    QCOMPARE(form.File2->currentName(), QStringLiteral("l29.lst"));

    // A second run takes the same choices.
    QVERIFY(QFile::remove(in(dir, QStringLiteral("l27.csv"))));
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    // The output holds the header and the Tokyo row, with column 0 still left out.
    QCOMPARE(read_file(in(dir, QStringLiteral("l27.csv"))), QByteArray("city,item\r\nTokyo,pump\r\n"));
    QCOMPARE(form.File1->names(), (QStringList{"l27.csv", "l29.csv", "orders.csv"}));
}

// Each row names one way to make the form read the folder again: the F5 key, a click on the open
// folder, or the change notice.
void Form1Test::folderIsReadAgainKeepingTheChoices_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("F5") << "F5";
    QTest::newRow("a click on the open folder") << "click";
    QTest::newRow("the folder's change notice") << "notice";
}

void Form1Test::folderIsReadAgainKeepingTheChoices() {
    QFETCH(QString, how);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(in(dir, QStringLiteral("orders.csv")), "id,city\r\n"));
    for (const char* name : {"a.lst", "b.lst", "c.lst"}) QVERIFY(write_file(in(dir, QString::fromLatin1(name)), "x\r\n"));
    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    QVERIFY(click_entry(form.File1, QStringLiteral("orders.csv")));
    form.km[1]->setChecked(false);
    QVERIFY(click_entry(form.File2, QStringLiteral("a.lst")));
    QVERIFY(click_entry(form.File2, QStringLiteral("c.lst"), Qt::ControlModifier));

    // Another program saves one list file, removes another and writes a CSV.
    QVERIFY(write_file(in(dir, QStringLiteral("0new.lst")), "x\r\n"));
    QVERIFY(QFile::remove(in(dir, QStringLiteral("c.lst"))));
    QVERIFY(write_file(in(dir, QStringLiteral("more.csv")), "m\r\n"));
    // After reading again, File2 must show 0new.lst first, and c.lst must be gone.
    const QStringList lists{"0new.lst", "a.lst", "b.lst"};
    if (how == "F5") {
        QTest::keyClick(form.File2, Qt::Key_F5);
        QCOMPARE(form.File2->names(), lists);
    } else if (how == "click") {
        // Clicking the entry of the folder already open reads it again.
        QTreeWidgetItem* open = form.Dir1->currentItem();
        QVERIFY(open);
        QTest::mouseClick(form.Dir1->viewport(), Qt::LeftButton, {}, form.Dir1->visualItemRect(open).center());
        QCOMPARE(form.File2->names(), lists);
    } else {
        // QTRY_COMPARE keeps processing events and retries until the lists match or its default
        // timeout passes. This waits for the notice that the folder changed.
        QTRY_COMPARE(form.File2->names(), lists);
    }
    QCOMPARE(form.File1->names(), (QStringList{"more.csv", "orders.csv"}));
    QCOMPARE(form.File1->chosenName(), QStringLiteral("orders.csv"));
    // c.lst is gone, so only a.lst stays chosen. The new names are shown but not chosen.
    QCOMPARE(form.File2->chosenNames(), QStringList{"a.lst"});
    QVERIFY(form.km[0]->isChecked());
    QVERIFY(!form.km[1]->isChecked());

    // The run takes what the lists show.
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    // orders.csv has no data rows, so a.csv holds only the header. With km[1] unticked, that
    // header is cut to "id".
    QCOMPARE(read_file(in(dir, QStringLiteral("a.csv"))), QByteArray("id\r\n"));
}

void Form1Test::enterOnTheFocusedButtonPressesIt_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Each row names the button, the key as an int, and its modifiers. The keypad's Enter carries
    // KeypadModifier, as the keypad key does.
    QTest::newRow("開始, Enter") << "Command1" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("開始, Enter of the keypad") << "Command1" << int(Qt::Key_Enter)
                                                << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("終了, Enter") << "Command2" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("終了, Enter of the keypad") << "Command2" << int(Qt::Key_Enter)
                                                << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void Form1Test::enterOnTheFocusedButtonPressesIt() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    QPushButton* pressed = button == QStringLiteral("Command1") ? form.Command1 : form.Command2;
    // Activating the window lets setFocus give real keyboard focus, which hasFocus then confirms.
    form.activateWindow();
    pressed->setFocus();
    QVERIFY(pressed->hasFocus());

    // keyClick sends the key's press and release straight to the focused button.
    QTest::keyClick(pressed, static_cast<Qt::Key>(key), modifiers);

    // Command1 with nothing chosen only asks for a list and keeps the window open. Command2 hides
    // it.
    if (pressed == form.Command1) {
        QCOMPARE(form.Label1->text(), QStringLiteral("リストファイルを指定して下さい。"));
        QVERIFY(form.isVisible());
    } else {
        QVERIFY(!form.isVisible());
    }
}

// QTEST_MAIN supplies main: it creates the application object and runs every test slot of
// Form1Test.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
