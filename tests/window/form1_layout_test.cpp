// Form1's look: places and sizes in twips, colours, fonts that show Japanese,
// keyboard focus order, caption and icon.

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "window/auto_size_label.h"
#include "window/drive_list_box.h"
#include "window/file_list_box.h"
#include "window/folder_list_box.h"
#include "window/form1.h"
#include "window_test_support.h"

using tovrik::Form1;

namespace {

int pixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

QWidget* control(Form1& form, const QString& name) {
    return form.findChild<QWidget*>(name);
}

// The colour the widget paints at a point of its own.
QColor painted_colour(QWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at * widget->devicePixelRatioF());
}

}  // namespace

class Form1LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void windowHasCaptionIconAndFixedInnerArea();
    void controlsStandWhereTheTwipsPutThem_data();
    void controlsStandWhereTheTwipsPutThem();
    void columnBoxesStandInTwoColumnsOf22InsideFrame1();
    void controlsShowTheirTexts_data();
    void controlsShowTheirTexts();
    void backgroundsAndTextsHaveTheirColours_data();
    void backgroundsAndTextsHaveTheirColours();
    void japaneseTextsUseAFontThatHasTheirCharacters_data();
    void japaneseTextsUseAFontThatHasTheirCharacters();
    void tabMovesFocusInTheDesignedOrder();
};

void Form1LayoutTest::windowHasCaptionIconAndFixedInnerArea() {
    Form1 form;
    const double dpi = form.logicalDpiX();
    QCOMPARE(form.windowTitle(), QStringLiteral("Tovrik Ver.1.0"));
    const QImage icon = form.windowIcon().pixmap(32, 32).toImage();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.pixelColor(16, 16).alpha() > 0);  // drawn, not an empty picture
    QVERIFY(form.windowIcon().availableSizes().contains(QSize(16, 16)));  // the small size drawn for it, not scaled down
    QCOMPARE(form.size(), QSize(pixels(7200, dpi), pixels(6840, dpi)));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    if (dpi == 96) QCOMPARE(form.size(), QSize(480, 456));
}

void Form1LayoutTest::controlsStandWhereTheTwipsPutThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");  // left, top, width, height
    QTest::newRow("Command1") << "Command1" << QRect(3960, 120, 1455, 495);
    QTest::newRow("Command2") << "Command2" << QRect(5760, 120, 1335, 495);
    QTest::newRow("Check1") << "Check1" << QRect(120, 120, 3495, 375);
    QTest::newRow("Drive1") << "Drive1" << QRect(120, 720, 2175, 300);
    QTest::newRow("Dir1") << "Dir1" << QRect(120, 1080, 2175, 930);
    QTest::newRow("Label2") << "Label2" << QRect(120, 2160, 2175, 255);
    QTest::newRow("File1") << "File1" << QRect(120, 2400, 2175, 1710);
    QTest::newRow("Label3") << "Label3" << QRect(120, 4320, 2175, 255);
    QTest::newRow("File2") << "File2" << QRect(120, 4560, 2175, 1710);
    QTest::newRow("Frame1") << "Frame1" << QRect(2640, 720, 4455, 5535);
    QTest::newRow("Label1 while empty") << "Label1" << QRect(480, 6480, 60, 315);
}

void Form1LayoutTest::controlsStandWhereTheTwipsPutThem() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    Form1 form;
    const double dpi = form.logicalDpiX();
    QWidget* widget = control(form, name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), QRect(pixels(twips.x(), dpi), pixels(twips.y(), dpi), pixels(twips.width(), dpi),
                                       pixels(twips.height(), dpi)));
}

void Form1LayoutTest::columnBoxesStandInTwoColumnsOf22InsideFrame1() {
    Form1 form;
    const double dpi = form.logicalDpiX();
    for (int i = 0; i < 44; ++i) {
        QCheckBox* box = form.km[static_cast<std::size_t>(i)];
        const int left = i < 22 ? 120 : 2280;
        const int top = 240 + 240 * (i % 22);
        QCOMPARE(box->parentWidget(), form.Frame1);
        QCOMPARE(box->objectName(), QStringLiteral("km"));
        QCOMPARE(box->property("Index").toInt(), i);
        QCOMPARE(box->geometry(), QRect(pixels(left, dpi), pixels(top, dpi), pixels(1935, dpi), pixels(180, dpi)));
    }
}

void Form1LayoutTest::controlsShowTheirTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("Command1") << "Command1" << QStringLiteral("開   始");
    QTest::newRow("Command2") << "Command2" << QStringLiteral("終了");
    QTest::newRow("Check1") << "Check1" << QStringLiteral("ＣＳＶファイルの１行目を無条件抽出する");
    QTest::newRow("Label2") << "Label2" << QStringLiteral("\u3000\u3000\u3000CSVファイル");
    QTest::newRow("Label3") << "Label3" << QStringLiteral("\u3000\u3000\u3000リストファイル");
    QTest::newRow("Frame1") << "Frame1" << QStringLiteral("抽出項目選択");
}

void Form1LayoutTest::controlsShowTheirTexts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    Form1 form;
    QWidget* widget = control(form, name);
    QVERIFY(widget);
    QString shown;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown = button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) shown = label->text();
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) shown = frame->title();
    QCOMPARE(shown, text);
}

void Form1LayoutTest::backgroundsAndTextsHaveTheirColours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");  // invalid: the ordinary text colour
    const QColor grey(128, 128, 128);
    QTest::newRow("window") << QString() << grey << QColor();
    QTest::newRow("Check1") << "Check1" << grey << QColor(Qt::white);
    QTest::newRow("Frame1") << "Frame1" << grey << QColor(Qt::white);
    QTest::newRow("Label1") << "Label1" << grey << QColor(Qt::white);
    QTest::newRow("Label2") << "Label2" << QColor(224, 224, 224) << QColor();
    QTest::newRow("Label3") << "Label3" << QColor(224, 224, 224) << QColor();
}

void Form1LayoutTest::backgroundsAndTextsHaveTheirColours() {
    QFETCH(QString, name);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget* widget = name.isEmpty() ? &form : control(form, name);
    QVERIFY(widget);
    // The bottom right corner: clear of texts, frames and indicators.
    const QPoint corner = name.isEmpty() ? QPoint(form.width() - 2, form.height() - 2)
                                         : QPoint(widget->width() - 3, widget->height() - 4);
    QCOMPARE(painted_colour(widget, corner), background);
    if (text.isValid()) QCOMPARE(widget->palette().color(widget->foregroundRole()), text);
}

void Form1LayoutTest::japaneseTextsUseAFontThatHasTheirCharacters_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("points");
    QTest::newRow("Command1") << "Command1" << 9.0;
    QTest::newRow("Command2") << "Command2" << 9.0;
    QTest::newRow("Check1") << "Check1" << 9.0;
    QTest::newRow("Label2") << "Label2" << 11.25;
    QTest::newRow("Label3") << "Label3" << 11.25;
    QTest::newRow("Frame1") << "Frame1" << 9.0;
    QTest::newRow("Label1") << "Label1" << 9.75;
    QTest::newRow("km") << "km" << 9.0;
    QTest::newRow("File1") << "File1" << 9.0;
    QTest::newRow("Dir1") << "Dir1" << 9.0;
}

void Form1LayoutTest::japaneseTextsUseAFontThatHasTheirCharacters() {
    QFETCH(QString, name);
    QFETCH(double, points);
    Form1 form;
    QWidget* widget = control(form, name);
    QVERIFY(widget);
    const QFont font = widget->font();
    QCOMPARE(font.pointSizeF(), points);

    const QString family = QFontInfo(font).family();
    QVERIFY2(QFontDatabase::families(QFontDatabase::Japanese).contains(family), qPrintable(family));
    // Every character the window shows, and kana and kanji of column names and file names too.
    const QString texts = QStringLiteral("開   始終了ＣＳＶファイルの１行目を無条件抽出する　CSVリスト抽出項目選択"
                                         "を処理中…%指定して下さい。件出力しましたへ受注番号顧客名ソファー①～");
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Japanese);
    QVERIFY(raw.isValid());
    for (const QChar ch : texts) {
        QVERIFY2(raw.supportsCharacter(ch), qPrintable(QStringLiteral("%1 lacks %2").arg(family, QString(ch))));
    }
}

void Form1LayoutTest::tabMovesFocusInTheDesignedOrder() {
    Form1 form;
    QStringList order;
    QWidget* widget = form.Command1;
    do {
        if (widget->focusPolicy() & Qt::TabFocus) {
            const QVariant index = widget->property("Index");
            order.append(index.isValid() ? QStringLiteral("km(%1)").arg(index.toInt()) : widget->objectName());
        }
        widget = widget->nextInFocusChain();
    } while (widget != form.Command1 && order.size() < 100);

    QStringList expected{"Command1", "Command2", "Dir1", "File1", "Drive1", "File2", "Check1"};
    for (int i = 0; i < 44; ++i) expected.append(QStringLiteral("km(%1)").arg(i));
    QCOMPARE(order, expected);
}

QTEST_MAIN(Form1LayoutTest)
#include "form1_layout_test.moc"
