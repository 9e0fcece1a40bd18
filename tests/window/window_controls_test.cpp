// The window's controls and text helpers on their own: how long names and
// paths are shortened to fit, how file system names are shown and their paths
// cleaned as bytes, Enter on a button.

#include <QFontMetrics>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>

#include <string>
#include <string_view>

#include "extract/text/text_conversion.h"
#include "form/file_system.h"
#include "window/column_check_box.h"
#include "window/command_button.h"
#include "window/file_name_display.h"
#include "window/japanese_font.h"
#include "window/path_elision.h"
#include "window/tool_tip_text.h"
#include "window_test_support.h"

using tovrik::testing::shown_caption;
using tovrik::testing::to_cp932;
using tovrik::testing::tool_tip_shown;

namespace {

// Copies the QByteArray into a std::string byte for byte, so names passed to the tovrik functions
// keep bytes that are not UTF-8, such as Shift JIS, exactly as they are.
std::string bytes_of(const QByteArray& bytes) { return bytes.toStdString(); }
// The reverse of bytes_of, so that std::string results can be compared with the QByteArray columns
// through QCOMPARE.
QByteArray byte_array(const std::string& bytes) { return QByteArray::fromStdString(bytes); }

// A single character, U+2026, not three dots: the tests look for it to tell shortened text from
// whole text, and they strip it with chopped(1), which relies on it being one QChar.
const QString Ellipsis = QStringLiteral("…");

}  // namespace

// QtTest runs each slot once for every row its _data partner adds, and the slot reads that row's
// columns with QFETCH using the same names and types.
class WindowControlsTest : public QObject {
    Q_OBJECT

private slots:
    void pathInTextLosesItsMiddleToFit_data();
    void pathInTextLosesItsMiddleToFit();

    void fileSystemNamesShowAsUtf8OrShiftJis_data();
    void fileSystemNamesShowAsUtf8OrShiftJis();
    void pathsAreCleanedAsBytes_data();
    void pathsAreCleanedAsBytes();

    void columnBoxShortensALongNameAndShowsItWholeAsToolTip_data();
    void columnBoxShortensALongNameAndShowsItWholeAsToolTip();
    void toolTipsShowTextAsItIsInLinesThatFit_data();
    void toolTipsShowTextAsItIsInLinesThatFit();

    void enterPressesTheFocusedButtonOnce_data();
    void enterPressesTheFocusedButtonOnce();
};

// The room is given as a share of the text's own width in the test font, so every row holds
// whatever sizes the font really has; at share 1.0 the text fits exactly and must come back
// unchanged.
void WindowControlsTest::pathInTextLosesItsMiddleToFit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("share");  // of the text's own width
    QTest::addColumn<QString>("start");  // what the shortened text starts with
    QTest::addColumn<QString>("end");    // and ends with

    const QString done = QStringLiteral("/home/user/データ/二〇二六年度/営業部/受注/東京支店/最終版/A.csvへ 12件　出力しました。");
    QTest::newRow("fits: as it is") << done << 1.0 << done << done;
    // Only the path's first characters and its last name with the whole message must survive; how
    // much of the folders goes is left to the eliding code.
    QTest::newRow("result: the folders lose their middle")
        << done << 0.6 << QStringLiteral("/hom") << QStringLiteral("/A.csvへ 12件　出力しました。");
    // When the room is narrow, the folders collapse to a leading slash and the ellipsis, and the
    // last name still follows whole after a slash.
    QTest::newRow("result, narrow: /…/ and the last name")
        << done << 0.35 << QStringLiteral("/…") << QStringLiteral("/A.csvへ 12件　出力しました。");
    // Words before the path are kept in full, together with the path's leading slash, and the
    // words after the last name are kept as well.
    QTest::newRow("folder that cannot be opened: the words before the path stay")
        << QStringLiteral("フォルダー /mnt/共有/とても長い名前のフォルダ/その下のフォルダ/目的のフォルダ を開けません。") << 0.6
        << QStringLiteral("フォルダー /") << QStringLiteral("/目的のフォルダ を開けません。");
    QTest::newRow("progress")
        << QStringLiteral("/media/user/TRANSCEND_USB/受注データ/二〇二六年/十二月分/東京.lst を処理中… 42%") << 0.5
        << QStringLiteral("/") << QStringLiteral("/東京.lst を処理中… 42%");
    QTest::newRow("a long message: the last name and the end of the message stay")
        << QStringLiteral("/home/user/データ/東京.csv を作成できません（他のプログラムが使用中です。閉じてから、もう一度開始して下さい）。")
        << 0.6 << QStringLiteral("/…/東京.csv") << QStringLiteral("もう一度開始して下さい）。");
    // The last name is 60 wide characters, wider than the room at 0.4 on its own, so only the
    // extension and the message must stay, and the ellipsis falls inside the name.
    QTest::newRow("last name too long: it loses its middle, the message stays")
        << QStringLiteral("/data/") + QString(60, QChar(u'長')) + QStringLiteral(".csvへ 3件　出力しました。") << 0.4
        << QStringLiteral("/…") << QStringLiteral(".csvへ 3件　出力しました。");
    // Text with no slash in it is cut in its middle, keeping a beginning and an end.
    QTest::newRow("no path: the middle goes")
        << QStringLiteral("とても長い説明の文がここにあってさらに続いて最後にここで終わる。") << 0.5
        << QStringLiteral("とても") << QStringLiteral("終わる。");
}

void WindowControlsTest::pathInTextLosesItsMiddleToFit() {
    QFETCH(QString, text);
    QFETCH(double, share);
    QFETCH(QString, start);
    QFETCH(QString, end);
    // Uses the same font as the window, so the widths measured here agree with the ones
    // elide_path_in_text measures.
    const QFontMetrics metrics(tovrik::window::japanese_ui_font(9.75));
    // The product is truncated to an int; at share 1.0 it equals the text's advance exactly,
    // because horizontalAdvance returns an int.
    const int width = static_cast<int>(metrics.horizontalAdvance(text) * share);

    const QString shown = tovrik::window::elide_path_in_text(text, metrics, width);

    // The shortened text must fit the room in pixels; on failure qPrintable prints it.
    QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    QVERIFY2(shown.startsWith(start), qPrintable(shown));
    QVERIFY2(shown.endsWith(end), qPrintable(shown));
    // An ellipsis appears exactly when the room was smaller than the text: the 1.0 row must
    // contain none, and every other row must contain one.
    QCOMPARE(shown.contains(Ellipsis), share < 1.0);
}

// Each row gives the raw bytes of a name, the Unicode text display_name should make of them, and
// the path shown_path should make of the same bytes placed under /tmp/.
void WindowControlsTest::fileSystemNamesShowAsUtf8OrShiftJis_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");  // the bytes under /tmp/, as a path

    QTest::newRow("ASCII") << QByteArray("data") << QStringLiteral("data") << QStringLiteral("/tmp/data");
    QTest::newRow("UTF-8") << QStringLiteral("受注データ").toUtf8() << QStringLiteral("受注データ")
                           << QStringLiteral("/tmp/受注データ");
    QTest::newRow("Shift JIS") << to_cp932(QStringLiteral("受注データ")) << QStringLiteral("受注データ")
                               << QStringLiteral("/tmp/受注データ");
    // The first name is in CP932 and the second in UTF-8; expecting both to show correctly
    // requires shown_path to decode each name separately rather than choose one encoding for the
    // whole path.
    QTest::newRow("UTF-8 below Shift JIS: each name by itself")
        << to_cp932(QStringLiteral("東京")) + "/" + QStringLiteral("大阪").toUtf8() << QStringLiteral("東京/大阪")
        << QStringLiteral("/tmp/東京/大阪");
    // The lone byte 0x80 becomes one U+FFFD, and the ASCII letters around it are kept.
    QTest::newRow("neither: marks for the bytes that are no character")
        << QByteArray("a\x80z") << QStringLiteral("a\uFFFDz") << QStringLiteral("/tmp/a\uFFFDz");
}

void WindowControlsTest::fileSystemNamesShowAsUtf8OrShiftJis() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, path);
    // display_name takes a single name, so a row whose bytes contain a slash is checked only
    // through shown_path.
    if (!bytes.contains('/')) QCOMPARE(QString::fromStdString(tovrik::display_name(bytes_of(bytes))), name);
    QCOMPARE(tovrik::window::shown_path("/tmp/" + bytes), path);
}

// Columns: a raw path, its expected cleaned form, and the parent of that cleaned form.
void WindowControlsTest::pathsAreCleanedAsBytes_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("clean");
    QTest::addColumn<QByteArray>("parent");
    const QByteArray sjis = to_cp932(QStringLiteral("受注"));
    QTest::newRow("root") << QByteArray("/") << QByteArray("/") << QByteArray("/");
    QTest::newRow("just below the root") << QByteArray("/tmp") << QByteArray("/tmp") << QByteArray("/");
    QTest::newRow("doubled and trailing slashes") << QByteArray("//tmp//a/") << QByteArray("/tmp/a") << QByteArray("/tmp");
    QTest::newRow("dot and dot-dot") << QByteArray("/tmp/./a/../b") << QByteArray("/tmp/b") << QByteArray("/tmp");
    // A ".." at the root stays at the root, so "/../.." cleans to "/"; like the root row, it
    // expects the root to be its own parent.
    QTest::newRow("dot-dot above the root") << QByteArray("/../..") << QByteArray("/") << QByteArray("/");
    // 0x5C ("\") is the second byte of many Shift JIS characters; "/" never is.
    QTest::newRow("Shift JIS names stay bytes") << "/tmp/" + sjis + "/" + sjis << "/tmp/" + sjis + "/" + sjis
                                                 << "/tmp/" + sjis;
}

// Both functions work on std::string bytes, so Shift JIS names pass through without being decoded.
// The parent is taken from the expected clean path rather than from the cleaning result, so a
// fault in one check cannot hide in the other.
void WindowControlsTest::pathsAreCleanedAsBytes() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, clean);
    QFETCH(QByteArray, parent);
    // The rows use paths that need not exist, such as /tmp/a/../b, so the expected results do not
    // depend on what is on disk.
    const tovrik::form::FileSystem& fs = tovrik::form::native_file_system();
    QCOMPARE(byte_array(fs.cleanAbsolutePath(bytes_of(path))), clean);
    QCOMPARE(byte_array(tovrik::form::parent_folder(fs, bytes_of(clean))), parent);
}

// cut tells the box that the name was already truncated before it arrived; shortened is whether
// the caption is expected to end in an ellipsis.
void WindowControlsTest::columnBoxShortensALongNameAndShowsItWholeAsToolTip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");  // the name goes on beyond what the box is given
    QTest::addColumn<bool>("shortened");

    QTest::newRow("short name: as it is, no tool tip") << QStringLiteral("受注番号") << false << false;
    // The ampersand must show as itself and not become a shortcut key; shown_caption undoes the
    // box's "&&" escaping, so the caption compares equal to the name.
    QTest::newRow("ampersand in a short name") << QStringLiteral("a&b") << false << false;
    QTest::newRow("a little too long") << QStringLiteral("お届け先の郵便番号と住所と電話番号") << false << true;
    // A name that was cut gets the ellipsis even though it fits, so the user can see that it goes
    // on.
    QTest::newRow("a name cut before, short as it is") << QStringLiteral("受注") << true << true;
    // 340 wide characters take three bytes each in UTF-8, which makes 1020 bytes.
    QTest::newRow("1 KiB of a name, as the window reads it") << QString(340, QChar(u'長')) << true << true;
    // Ten million characters check that the caption stays at no more than 60 characters and the
    // tool tip at no more than 4001, so painting does not have to handle the whole name.
    QTest::newRow("ten million characters without a break") << QString(10'000'000, QLatin1Char('x')) << false << true;
    // Each U+20B9F is a surrogate pair, so the name is 1000 QChars.
    QTest::newRow("characters beyond the BMP")
        << QString(500, QChar(u'a')).replace(QLatin1Char('a'), QStringLiteral("\U00020B9F")) << false << true;
}

void WindowControlsTest::columnBoxShortensALongNameAndShowsItWholeAsToolTip() {
    QFETCH(QString, name);
    QFETCH(bool, cut);
    QFETCH(bool, shortened);
    QWidget frame;
    tovrik::window::ColumnCheckBox box(&frame);
    box.setFont(tovrik::window::japanese_ui_font(9.0));
    // Fixes the box at 129 by 12 pixels, so whether a name fits depends only on the font.
    box.setGeometry(8, 16, 129, 12);  // as the window places it at 96 DPI
    frame.show();
    // Waits until the frame is on screen, so the font metrics and the grab below come from a
    // widget that is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    box.setColumnName(name, cut);

    const QString caption = shown_caption(&box);
    // columnName returns the whole name as it was given, however the caption was shortened.
    QCOMPARE(box.columnName(), name);
    // No shortcut key may come from the name; a caption that is empty or has its ampersands
    // escaped gives an empty mnemonic.
    QVERIFY(QKeySequence::mnemonic(box.text()).isEmpty());
    // A name that fits shows as it is, with no tool tip, and the remaining checks do not apply.
    if (!shortened) {
        QCOMPARE(caption, name);
        QCOMPARE(box.toolTip(), QString());
        return;
    }
    // Short enough to paint at once whatever the name's length, and fitting the box.
    QVERIFY2(caption.endsWith(Ellipsis), qPrintable(caption.left(100)));
    // The 60-character limit holds at every name length, which is what keeps painting quick for
    // the huge rows.
    QVERIFY2(caption.size() <= 60, qPrintable(caption.left(100)));
    // The caption must fit the box's width, measured in the box's own font.
    QVERIFY(box.fontMetrics().horizontalAdvance(caption) <= box.width());
    // The caption is a prefix of the name followed by the ellipsis, so the name is cut only at its
    // end.
    QVERIFY(name.startsWith(caption.chopped(1)));
    // Grabbing paints the box, so this checks that painting the shortened caption completes.
    QVERIFY(!box.grab().isNull());

    // tool_tip_shown removes the markup and the line breaks added for wrapping, so the tip can be
    // compared with the name as plain text.
    const QString tip = tool_tip_shown(box.toolTip());
    // A name that was not cut and is at most 4000 QChars appears whole in the tool tip.
    if (!cut && name.size() <= 4000) {
        QCOMPARE(tip, name);
    } else {
        // A name that goes on shows so; no tool tip holds megabytes.
        QVERIFY(tip.endsWith(Ellipsis));
        // At most 4000 characters of the name plus the one ellipsis.
        QVERIFY(tip.size() <= 4001);
        QVERIFY(name.startsWith(tip.chopped(1)));
    }

    // Blank again: no caption, no tool tip.
    box.setColumnName(QString());
    QCOMPARE(box.text(), QString());
    QCOMPARE(box.toolTip(), QString());
}

// Rows cover text that looks like markup but must show literally, long runs with no place to
// break, a path, and surrogate pairs.
void WindowControlsTest::toolTipsShowTextAsItIsInLinesThatFit_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << QStringLiteral("受注番号");
    QTest::newRow("markup") << QStringLiteral("<b>太字</b>");
    QTest::newRow("a less-than sign") << QStringLiteral("a < b");
    QTest::newRow("spaces and an entity") << QStringLiteral("<i>  空白  と&amp;</i>");
    QTest::newRow("long, without a place to break") << QString(300, QLatin1Char('x'));
    QTest::newRow("long markup") << QStringLiteral("<b>") + QString(200, QLatin1Char('y'));
    QTest::newRow("long path")
        << QStringLiteral("/media/user/TRANSCEND_USB/受注データ/二〇二六年度/営業部/東京支店/十二月/最終版/集計/orders.csv");
    QTest::newRow("characters beyond the BMP") << QString(100, QLatin1Char('a')).replace(
        QLatin1Char('a'), QStringLiteral("\U00020B9F"));
}

void WindowControlsTest::toolTipsShowTextAsItIsInLinesThatFit() {
    QFETCH(QString, text);
    // plain_tool_tip may return rich text; the first check is that the user sees exactly the
    // original characters.
    const QString tip = tovrik::window::plain_tool_tip(text);
    QCOMPARE(tool_tip_shown(tip), text);
    // Decides with the same test that Qt applies to tool tip text, so the lines are split as they
    // would be shown.
    const QString lines = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    // Splits at both newline and U+2028, the two line breaks the shown text may contain.
    for (const QString& line : lines.split(QRegularExpression(QStringLiteral("[\\n\\x{2028}]")))) {
        // No shown line may be longer than 64 QChars.
        QVERIFY2(line.size() <= 64, qPrintable(line));
        // No empty lines, which would come from doubled breaks, and no line ending in a high
        // surrogate, which would mean a break had split a surrogate pair.
        QVERIFY(!line.isEmpty() && !line.back().isHighSurrogate());
    }
}

// clicks is how many times the clicked signal must fire for one press and release.
void WindowControlsTest::enterPressesTheFocusedButtonOnce_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false << 1;
    QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false
                                         << 1;
    QTest::newRow("Space, as before") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << false << 1;
    // Auto-repeated events come from holding the key down, and they must not click the button.
    QTest::newRow("Enter held down: its repeats") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true << 0;
    // Enter with Ctrl held must not click the button.
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 0;
}

void WindowControlsTest::enterPressesTheFocusedButtonOnce() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(int, clicks);
    tovrik::window::CommandButton button(QStringLiteral("開始"));
    // Counts every clicked signal from the moment the spy is made, so the count includes only
    // clicks caused by the key below.
    QSignalSpy clicked(&button, &QPushButton::clicked);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // Gives the button focus, as it would have when a user presses Enter on it.
    button.setFocus();

    // QTest::keyClick cannot mark events as auto-repeated, so the press and release are built with
    // autorep set to true and sent directly to the button.
    if (autoRepeat) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), true);
        QApplication::sendEvent(&button, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), true);
        QApplication::sendEvent(&button, &release);
    } else {
        QTest::keyClick(&button, static_cast<Qt::Key>(key), modifiers);
    }

    QCOMPARE(clicked.count(), clicks);
}

QTEST_MAIN(WindowControlsTest)
#include "window_controls_test.moc"
