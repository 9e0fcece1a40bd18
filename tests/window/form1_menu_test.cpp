// Form1's menu bar driven as a user drives it (clicks on the bar and its
// menus, Alt with the access keys), and the settings it keeps in a real INI
// file: the options and the folder shown last found again at the next start,
// and a settings file that cannot be read or written falling back to the
// defaults with a status message.

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "extract/find_options.h"
#include "form/form1_layout.h"
#include "form/form1_menu.h"
#include "window/auto_size_label.h"
#include "window/file_list_box.h"
#include "window/folder_list_box.h"
#include "window/form1.h"
#include "window/ini_settings.h"
#include "window_test_support.h"

using tovrik::window::Form1;
using tovrik::window::IniSettings;
using tovrik::testing::click_entry;
using tovrik::testing::read_file;
using tovrik::testing::write_file;
namespace form = tovrik::form;

namespace {

// Builds the QString from the view's pointer and explicit length, so the table's labels need no
// terminating null to compare with what the bar shows.
QString text_of(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
// Takes its own copy and strips every '&', so a label such as "Name(&C)" compares equal to the
// plain "Name(C)".
QString without_ampersand(QString text) { return text.remove(QLatin1Char('&')); }

// Menus are addressed by their position in the bar, so the index must be below the bar's action
// count.
QAction* menu_of(Form1& form, int menu) { return form.MenuBar->actions().at(menu); }

// Items are addressed by position inside the menu's own action list, separators included if the
// menu has any.
QAction* item_of(Form1& form, int menu, int item) { return menu_of(form, menu)->menu()->actions().at(item); }

// Opens a menu with a click on its title in the bar, then clicks its item.
bool click_menu_item(Form1& form, int menu, int item) {
    QAction* title = menu_of(form, menu);
    // Clicks the centre of the title's rectangle in the bar, so the menu opens through the same
    // mouse path a user takes.
    QTest::mouseClick(form.MenuBar, Qt::LeftButton, {}, form.MenuBar->actionGeometry(title).center());
    QMenu* open = title->menu();
    // Returns false if the popup never becomes visible, so the caller's QVERIFY fails there
    // instead of clicking into nothing.
    if (!QTest::qWaitFor([open] { return open->isVisible(); })) return false;
    QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(open->actions().at(item)).center());
    // Choosing an item closes the menu; waiting for that lets the item's action finish before the
    // caller checks the title or the settings.
    return QTest::qWaitFor([open] { return !open->isVisible(); });
}

bool show_on_folder(Form1& form, const QString& folder) {
    form.show();
    // The && short-circuits: the folder is opened only once the window is actually exposed.
    return QTest::qWaitForWindowExposed(&form) && form.openFolder(folder);
}

// Starts a run with 開   始.
void run(Form1& form) {
    QTest::mouseClick(form.Command1, Qt::LeftButton);
}

// A folder no one may write in, root neither: its mode and, where the file
// system has it, the immutable flag. ok() false when neither holds.
class ReadOnlyFolder {
public:
    // Steps run in order: first the mode is set to 0555, then the immutable flag, then a probe
    // file is tried, since root ignores mode bits alone.
    explicit ReadOnlyFolder(const QString& path) : path_(QFile::encodeName(path)) {
        ::chmod(path_.constData(), 0555);
        immutable_ = setImmutable(true);
        const QByteArray probe = path_ + "/probe";
        const int fd = ::open(probe.constData(), O_CREAT | O_WRONLY, 0644);
        // Read-only holds only if the probe cannot be created; whichever barrier worked does not
        // matter.
        ok_ = fd < 0;
        // A probe that was created shows the folder is still writable, and it is removed so the
        // folder is left as it was.
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
        }
    }
    // The flag is cleared first, since chmod on an immutable folder fails; mode 0755 then lets
    // QTemporaryDir delete the tree.
    ~ReadOnlyFolder() {
        if (immutable_) setImmutable(false);
        ::chmod(path_.constData(), 0755);
    }
    bool ok() const { return ok_; }

private:
    // Reads the folder's flags, flips only FS_IMMUTABLE_FL and writes them back; returns false if
    // the open or either ioctl fails, as on a file system without such flags or without the
    // privilege to set them.
    bool setImmutable(bool on) {
        const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    // Held encoded with QFile::encodeName because every use is a POSIX call taking a byte path.
    QByteArray path_;
    // True only when this object set the flag, so the destructor clears nothing it did not set.
    bool immutable_ = false;
    bool ok_ = false;
};

}  // namespace

// Drives Form1's menu bar through real mouse clicks and Alt access keys, and checks the options,
// the last folder and failure messages kept through IniSettings files in temporary folders.
class Form1MenuTest : public QObject {
    Q_OBJECT

private slots:
    void menuBarShowsTheMenusMadeFromTheOptionsTable();
    void anOptionTickedWithTheMouseChangesTheRunAndTheTitle();
    void accessKeysOpenAMenuAndChooseItsItem();
    void columnMenuTicksAndUnticksEveryNamedBox();
    void aboutTellsTheProgramItsVersionAndWhereItsSettingsAre();
    void optionsAndTheLastFolderAreKeptForTheNextStart();
    void settingsThatCannotBeReadFallBackToTheDefaults_data();
    void settingsThatCannotBeReadFallBackToTheDefaults();
    void settingsThatCannotBeWrittenSaySoAndTheOptionStillHolds();
};

void Form1MenuTest::menuBarShowsTheMenusMadeFromTheOptionsTable() {
    Form1 form;
    // The bar must mirror form::menu_bar() entry for entry: count, titles, labels, and
    // checkability only for FindOption commands.
    const std::vector<form::Menu>& menus = form::menu_bar();
    QCOMPARE(form.MenuBar->actions().size(), static_cast<qsizetype>(menus.size()));
    for (std::size_t m = 0; m < menus.size(); ++m) {
        QAction* title = menu_of(form, static_cast<int>(m));
        QCOMPARE(title->text(), text_of(menus[m].title));
        QCOMPARE(title->menu()->actions().size(), static_cast<qsizetype>(menus[m].items.size()));
        for (std::size_t i = 0; i < menus[m].items.size(); ++i) {
            const form::MenuItem& item = menus[m].items[i];
            QAction* shown = title->menu()->actions().at(static_cast<int>(i));
            QCOMPARE(shown->text(), text_of(item.label));
            QCOMPARE(shown->isCheckable(), item.command == form::MenuCommand::FindOption);
            // The two worded as Excel words them are ticked while their options are off, as they are at first.
            QCOMPARE(shown->isChecked(), m == 0 && i < 2);
        }
    }
    // After the '&' markers are stripped, the first option's label must match this wording
    // exactly.
    QCOMPARE(without_ampersand(item_of(form, 0, 0)->text()), QStringLiteral("大文字と小文字を区別する(C)"));
    // With the options at their defaults the title carries no bracketed suffix.
    QCOMPARE(form.windowTitle(), QStringLiteral("Tovrik Ver.1.0"));
}

void Form1MenuTest::anOptionTickedWithTheMouseChangesTheRunAndTheTitle() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(dir.filePath("orders.csv"), "id,code\r\n1,C001\r\n2,C0012\r\n"));
    QVERIFY(write_file(dir.filePath("c001.lst"), "C001\r\n"));
    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    QVERIFY(click_entry(form.File1, QStringLiteral("orders.csv")));
    QVERIFY(click_entry(form.File2, QStringLiteral("c001.lst")));
    // With the defaults, "C001" matches both rows, since the case-sensitive match also finds it
    // inside "C0012".
    run(form);
    // QTRY_ because the output file may be written after the click returns.
    QTRY_COMPARE(read_file(dir.filePath("c001.csv")), QByteArray("id,code\r\n1,C001\r\n2,C0012\r\n"));

    QVERIFY(click_menu_item(form, 0, 2));  // 項目全体が同一であるものだけ抽出する
    QVERIFY(item_of(form, 0, 2)->isChecked());
    QCOMPARE(form.windowTitle(), QStringLiteral("Tovrik Ver.1.0 ［項目全体］"));
    QVERIFY(click_menu_item(form, 0, 0));  // 大文字と小文字を区別する: unticked, letter case no longer counts
    QVERIFY(!item_of(form, 0, 0)->isChecked());
    // The suffix lists the active options joined by ・, with the case option first even though it
    // was changed second.
    QCOMPARE(form.windowTitle(), QStringLiteral("Tovrik Ver.1.0 ［大小文字同一・項目全体］"));
    // The list is rewritten in lower case, so the next run shows that case is now ignored and the
    // whole-field match drops "C0012": only row 1 is written.
    QVERIFY(write_file(dir.filePath("c001.lst"), "c001\r\n"));
    run(form);
    QTRY_COMPARE(read_file(dir.filePath("c001.csv")), QByteArray("id,code\r\n1,C001\r\n"));
    QTRY_VERIFY(form.Label1->text().endsWith(QStringLiteral("c001.csvへ 1件　出力しました。")));
}

void Form1MenuTest::accessKeysOpenAMenuAndChooseItsItem() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QMenu* options = menu_of(form, 0)->menu();
    // Alt+O opens the first menu, the options one.
    QTest::keyClick(&form, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(options->isVisible());
    // Q chooses the fourth item, the quoted-field option, and closes the menu.
    QTest::keyClick(options, Qt::Key_Q);  // ダブルクォートで囲まれた項目を1つの項目とする(&Q)
    QTRY_VERIFY(!options->isVisible());
    QVERIFY(item_of(form, 0, 3)->isChecked());
    QCOMPARE(form.windowTitle(), QStringLiteral("Tovrik Ver.1.0 ［引用符］"));
    // Esc closes a menu and changes nothing.
    QTest::keyClick(&form, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(options->isVisible());
    QTest::keyClick(options, Qt::Key_Escape);
    QTRY_VERIFY(!options->isVisible());
    QCOMPARE(form.windowTitle(), QStringLiteral("Tovrik Ver.1.0 ［引用符］"));
}

void Form1MenuTest::columnMenuTicksAndUnticksEveryNamedBox() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(dir.filePath("abc.csv"), "a,b,c\r\n"));
    Form1 form;
    QVERIFY(show_on_folder(form, dir.path()));
    QVERIFY(click_entry(form.File1, QStringLiteral("abc.csv")));
    // Unticking all must clear every box in km, including those with no column.
    QVERIFY(click_menu_item(form, 1, 1));  // すべて解除
    for (QCheckBox* box : form.km) QVERIFY(!box->isChecked());
    QVERIFY(click_menu_item(form, 1, 0));  // すべて選択
    // abc.csv names three columns, so selecting all ticks exactly km[0..2] and leaves the rest up
    // to Km_Max unticked.
    for (int c = 0; c <= tovrik::Km_Max; ++c) QCOMPARE(form.km[static_cast<std::size_t>(c)]->isChecked(), c < 3);
}

void Form1MenuTest::aboutTellsTheProgramItsVersionAndWhereItsSettingsAre() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniSettings settings(dir.filePath("Tovrik/Tovrik.ini"));
    Form1 form(nullptr, QStringLiteral("/proc/self/mounts"), QByteArray(), &settings);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString shown;
    // The box is modal: it is read, then closed with Enter, while it shows.
    QTimer::singleShot(0, &form, [&] {
        QTRY_VERIFY(form.findChild<QMessageBox*>(QStringLiteral("About")));
        auto* about = form.findChild<QMessageBox*>(QStringLiteral("About"));
        shown = about->text();
        QTest::keyClick(about, Qt::Key_Return);
    });
    // Returns only after Enter has closed the box, so shown is filled by then.
    QVERIFY(click_menu_item(form, 2, 0));
    QVERIFY(shown.startsWith(QStringLiteral("Tovrik Ver.1.0\n")));
    QVERIFY2(shown.endsWith(dir.filePath("Tovrik/Tovrik.ini")), qPrintable(shown));
}

void Form1MenuTest::optionsAndTheLastFolderAreKeptForTheNextStart() {
    QTemporaryDir config, data;
    QVERIFY(config.isValid() && data.isValid());
    const QString file = config.filePath("Tovrik/Tovrik.ini");  // its folder made when first written
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("left")));
    const QString left = data.filePath("left");
    {
        IniSettings settings(file);
        Form1 form(nullptr, QStringLiteral("/proc/self/mounts"), QByteArray(), &settings);
        QVERIFY(show_on_folder(form, left));
        // Unticking "distinguish width" is stored as ignore-width=true.
        QVERIFY(click_menu_item(form, 0, 1));  // 半角と全角を区別する: unticked
        QVERIFY(click_menu_item(form, 0, 4));  // 条件の行ごとの件数を書き出す
        QTest::mouseClick(form.Command2, Qt::LeftButton);  // 終了
    }
    const QByteArray kept = read_file(file);
    // whole-field=false shows that untouched options are written with their values too.
    QVERIFY2(kept.contains("ignore-width=true") && kept.contains("row-counts=true") && kept.contains("whole-field=false"),
             kept.constData());
    // Each call builds a new IniSettings and Form1 on the same file, as a fresh start of the
    // program would.
    auto start = [&](auto check) {
        IniSettings settings(file);
        Form1 form(nullptr, QStringLiteral("/proc/self/mounts"), QByteArray(), &settings);
        check(form);
    };
    start([&](Form1& form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Tovrik Ver.1.0 ［全角半角同一・行ごとの件数］"));
        QVERIFY(!item_of(form, 0, 1)->isChecked());
        QVERIFY(item_of(form, 0, 4)->isChecked());
        QCOMPARE(form.Dir1->path(), left);  // where the user left off
        // A file read without trouble leaves the status line empty.
        QCOMPARE(form.Label1->fullText(), QString());
    });
    // Gone since, it gives way to the program's own folder, as when none is kept.
    QVERIFY(QDir(left).removeRecursively());
    start([&](Form1& form) { QCOMPARE(form.Dir1->path(), QCoreApplication::applicationDirPath()); });
    // A start folder given wins over the one kept.
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("left")));
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("given")));
    {
        IniSettings settings(file);
        // A folder is kept again before the form is built, so the start folder given in the
        // constructor can be seen to win over it.
        QVERIFY(settings.writeText("folder", QFile::encodeName(left).toStdString()));
        Form1 form(nullptr, QStringLiteral("/proc/self/mounts"), QFile::encodeName(data.filePath("given")), &settings);
        QCOMPARE(form.Dir1->path(), data.filePath("given"));
    }
}

void Form1MenuTest::settingsThatCannotBeReadFallBackToTheDefaults_data() {
    // The contents "folder" make a directory where the file should be; empty contents leave no
    // file at all.
    QTest::addColumn<QByteArray>("contents");  // "": no file; "folder": a folder in its place
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");  // what follows the file's path
    QTest::newRow("none yet") << QByteArray() << "Tovrik Ver.1.0" << QString();
    QTest::newRow("two options") << QByteArray("[General]\nignore-case=true\nno-limits=true\n")
                                 << "Tovrik Ver.1.0 ［大小文字同一・上限なし］" << QString();
    // "maybe" and "1" are not accepted as booleans, and both keys are named in file order; the
    // valid quoted=true still applies.
    QTest::newRow("a value of the wrong kind") << QByteArray("[General]\nignore-case=maybe\nquoted=true\nrow-counts=1\n")
                                               << "Tovrik Ver.1.0 ［引用符］"
                                               << " の ignore-case、row-counts が正しくないため、既定値を使います。";
    QTest::newRow("a folder in its place") << QByteArray("folder") << "Tovrik Ver.1.0"
                                           << " を読み込めないため、既定の設定を使います。";
}

void Form1MenuTest::settingsThatCannotBeReadFallBackToTheDefaults() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, title);
    QFETCH(QString, status);
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QString file = config.filePath("Tovrik.ini");
    // Only one of the three setups applies: a directory in the file's place, a written file, or
    // nothing.
    if (contents == "folder") {
        QVERIFY(QDir(config.path()).mkdir(QStringLiteral("Tovrik.ini")));
    } else if (!contents.isEmpty()) {
        QVERIFY(write_file(file, contents));
    }
    IniSettings settings(file);
    Form1 form(nullptr, QStringLiteral("/proc/self/mounts"), QByteArray(), &settings);
    QCOMPARE(form.windowTitle(), title);
    // The message is the settings file's full path followed by the row's text, or empty when the
    // row gives none.
    QCOMPARE(form.Label1->fullText(), status.isEmpty() ? QString() : file + status);
}

void Form1MenuTest::settingsThatCannotBeWrittenSaySoAndTheOptionStillHolds() {
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QString folder = config.filePath("Tovrik");
    QVERIFY(QDir(config.path()).mkdir(QStringLiteral("Tovrik")));
    const QString file = folder + QStringLiteral("/Tovrik.ini");
    // The file is written before the folder is locked, since afterwards nothing could be created
    // there.
    QVERIFY(write_file(file, "[General]\nquoted=true\n"));
    ReadOnlyFolder readOnly(folder);
    // Where neither the mode nor the immutable flag stops a write, as for root on a file system
    // without such flags, the test cannot run.
    if (!readOnly.ok()) QSKIP("the folder cannot be made read-only here");
    IniSettings settings(file);
    Form1 form(nullptr, QStringLiteral("/proc/self/mounts"), QByteArray(), &settings);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tovrik Ver.1.0 ［引用符］"));  // read as ever
    // Ticking an option makes the form save the settings, and here that save fails.
    QVERIFY(click_menu_item(form, 0, 5));  // 条件の行数と個数の上限をなくす
    QCOMPARE(form.Label1->fullText(), file + QStringLiteral(" に設定を保存できません。"));
    // The option takes effect anyway, even though it could not be saved.
    QCOMPARE(form.windowTitle(), QStringLiteral("Tovrik Ver.1.0 ［引用符・上限なし］"));
    // The file is byte for byte what was written before, so the failed save left nothing behind.
    QCOMPARE(read_file(file), QByteArray("[General]\nquoted=true\n"));
}

QTEST_MAIN(Form1MenuTest)
#include "form1_menu_test.moc"
