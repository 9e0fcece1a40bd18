// Form1's look against its description (form/form1_layout.h, whose numbers
// the form tests pin): places and sizes in twips below the menu bar, colours,
// fonts that show Japanese, keyboard focus order, caption and icon. Run at
// 96 DPI and again at 144 (QT_SCALE_FACTOR, tests/window/CMakeLists.txt).

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "form/form1_layout.h"
#include "window/auto_size_label.h"
#include "window/drive_list_box.h"
#include "window/file_list_box.h"
#include "window/folder_list_box.h"
#include "window/form1.h"
#include "window_test_support.h"

// Lets TwipsRect be a QTest data column; controlsStandWhereTheTwipsPutThem_data's
// addColumn<form::TwipsRect> needs it.
Q_DECLARE_METATYPE(tovrik::form::TwipsRect)

using tovrik::window::Form1;
namespace form = tovrik::form;

namespace {

// Converts at 1440 twips to the inch, rounding to the nearest pixel: 7200 twips at 96 DPI is 480,
// at 144 DPI 720; 7 twips at 96 DPI is 0.47, so 0.
int pixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

// Each of the four values is rounded on its own, so the width comes from twips.width, not from a
// rounded right edge minus a rounded left.
QRect pixels(const form::TwipsRect& twips, double dpi) {
    return QRect(pixels(twips.left, dpi), pixels(twips.top, dpi), pixels(twips.width, dpi), pixels(twips.height, dpi));
}

// Takes the view's length explicitly, so the view need not end in a null.
QString text_of(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Any background but HeadingGrey gives the form's grey.
QColor colour_of(form::Background background) {
    const form::Rgb rgb = background == form::Background::HeadingGrey ? form::kHeadingGrey : form::kFormGrey;
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// Searches all descendants by object name and gives nullptr when none has it; the column boxes all
// share the name "km", so for "km" this gives one of them.
QWidget* control(Form1& form, const QString& name) {
    return form.findChild<QWidget*>(name);
}

// The colour the widget paints at a point of its own.
QColor painted_colour(QWidget* widget, QPoint at) {
    // The grab is in device pixels, so the logical point is scaled: at a ratio of 1.5, point
    // (10,20) reads pixel (15,30).
    return widget->grab().toImage().pixelColor(at * widget->devicePixelRatioF());
}

}  // namespace

// Each test slot builds its own Form1, so no state passes between tests; each _data slot feeds its
// rows to the slot of the same name.
class Form1LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void focusMarkIsADottedFrameNotABlueOutline_data();
    void focusMarkIsADottedFrameNotABlueOutline();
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
    QCOMPARE(form.windowTitle(), text_of(form::kTitle));
    const QImage icon = form.windowIcon().pixmap(32, 32).toImage();
    QVERIFY(!icon.isNull());
    // The centre pixel must not be fully transparent.
    QVERIFY(icon.pixelColor(16, 16).alpha() > 0);  // drawn, not an empty picture
    QVERIFY(form.windowIcon().availableSizes().contains(QSize(16, 16)));  // the small size drawn for it, not scaled down
    // The controls' area keeps the design's size; the window is higher by the menu bar above it.
    const QSize inner(pixels(form::kInnerWidth, dpi), pixels(form::kInnerHeight, dpi));
    const int menuHeight = form.MenuBar->height();
    QVERIFY(menuHeight >= form.MenuBar->sizeHint().height());
    // The menu bar spans the design's inner width at the top, and the controls' area starts right
    // below it.
    QCOMPARE(form.MenuBar->geometry(), QRect(0, 0, inner.width(), menuHeight));
    QCOMPARE(form.Client->geometry(), QRect(QPoint(0, menuHeight), inner));
    QCOMPARE(form.size(), QSize(inner.width(), menuHeight + inner.height()));
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    // At 96 DPI, 15 twips make a pixel, so this pins the inner size at 7200 by 6840 twips.
    if (dpi == 96) QCOMPARE(inner, QSize(480, 456));
}

void Form1LayoutTest::controlsStandWhereTheTwipsPutThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<form::TwipsRect>("twips");
    for (const form::ControlLayout& control : form::kControls) {
        // One row per described control, its name as the row's tag.
        QTest::newRow(control.name.data()) << text_of(control.name) << control.place;  // Label1 while empty
    }
}

void Form1LayoutTest::controlsStandWhereTheTwipsPutThem() {
    QFETCH(QString, name);
    QFETCH(form::TwipsRect, twips);
    Form1 form;
    QWidget* widget = control(form, name);
    QVERIFY(widget);
    const QRect place = pixels(twips, form.logicalDpiX());
    // Compared in the parent's coordinates; the next check compares the place within the whole
    // window.
    QCOMPARE(widget->geometry(), place);
    // In the window: below the menu bar by its height.
    QCOMPARE(QRect(widget->mapTo(&form, QPoint(0, 0)), widget->size()), place.translated(0, form.MenuBar->height()));
}

void Form1LayoutTest::columnBoxesStandInTwoColumnsOf22InsideFrame1() {
    Form1 form;
    const double dpi = form.logicalDpiX();
    // The boxes' places come from km_place, which is relative to Frame1, their parent.
    for (int i = 0; i <= tovrik::Km_Max; ++i) {
        QCheckBox* box = form.km[static_cast<std::size_t>(i)];
        QCOMPARE(box->parentWidget(), form.Frame1);
        QCOMPARE(box->objectName(), QStringLiteral("km"));
        QCOMPARE(box->property("Index").toInt(), i);
        QCOMPARE(box->geometry(), pixels(form::km_place(i), dpi));
    }
}

void Form1LayoutTest::controlsShowTheirTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    for (const form::ControlLayout& control : form::kControls) {
        // Controls without a caption get no row.
        if (!control.caption.empty()) QTest::newRow(control.name.data()) << text_of(control.name) << text_of(control.caption);
    }
}

void Form1LayoutTest::controlsShowTheirTexts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    Form1 form;
    QWidget* widget = control(form, name);
    QVERIFY(widget);
    // Stays empty for a widget that is no button, label or group box, so such a control fails
    // against its non-empty caption.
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
    // The empty name stands for the form itself; an invalid text colour skips the text check.
    QTest::newRow("window") << QString() << colour_of(form::kFormBackground) << QColor();
    for (const form::ControlLayout& control : form::kControls) {
        if (control.background == form::Background::Plain) continue;
        QTest::newRow(control.name.data()) << text_of(control.name) << colour_of(control.background)
                                          << (control.text == form::TextColour::White ? QColor(Qt::white) : QColor());
    }
}

void Form1LayoutTest::backgroundsAndTextsHaveTheirColours() {
    QFETCH(QString, name);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    Form1 form;
    form.show();
    // Grabbing before the window is exposed could read an unpainted picture.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget* widget = name.isEmpty() ? &form : control(form, name);
    QVERIFY(widget);
    // The bottom right corner: clear of texts, frames and indicators.
    const QPoint corner = name.isEmpty() ? QPoint(form.width() - 2, form.height() - 2)
                                         : QPoint(widget->width() - 3, widget->height() - 4);
    QCOMPARE(painted_colour(widget, corner), background);
    // Checks the palette's foreground, not painted pixels.
    if (text.isValid()) QCOMPARE(widget->palette().color(widget->foregroundRole()), text);
}

void Form1LayoutTest::japaneseTextsUseAFontThatHasTheirCharacters_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("points");
    for (const form::ControlLayout& control : form::kControls) {
        QTest::newRow(control.name.data()) << text_of(control.name) << form::font_points(control.font);
    }
    // One row for the column boxes, which share one font.
    QTest::newRow("km") << "km" << form::font_points(form::kKmFont);
}

void Form1LayoutTest::japaneseTextsUseAFontThatHasTheirCharacters() {
    QFETCH(QString, name);
    QFETCH(double, points);
    Form1 form;
    QWidget* widget = control(form, name);
    QVERIFY(widget);
    const QFont font = widget->font();
    // Exact equality: the size must be the described one, not a near size.
    QCOMPARE(font.pointSizeF(), points);

    // QFontInfo gives the family actually matched, which may differ from the one asked for.
    const QString family = QFontInfo(font).family();
    QVERIFY2(QFontDatabase::families(QFontDatabase::Japanese).contains(family), qPrintable(family));
    // Every character the window shows, and kana and kanji of column names and file names too.
    const QString texts = QStringLiteral("開   始終了ＣＳＶファイルの１行目を無条件抽出する　CSVリスト抽出項目選択"
                                         "を処理中…%指定して下さい。件出力しましたへ受注番号顧客名ソファー①～");
    // A raw font for the Japanese writing system tells, character by character, whether the
    // matched font has a glyph.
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
    // Walks the focus chain round from Command1, recording only widgets that take Tab; the cap of
    // 100 stops a chain that never returns to Command1.
    do {
        if (widget->focusPolicy() & Qt::TabFocus) {
            const QVariant index = widget->property("Index");
            // Column boxes are told apart by their Index property, since they share one name.
            order.append(index.isValid() ? QStringLiteral("km(%1)").arg(index.toInt()) : widget->objectName());
        }
        widget = widget->nextInFocusChain();
    } while (widget != form.Command1 && order.size() < 100);

    // Starts with kKmFirstTabPosition empty entries; each control with a tab stop fills its own
    // position, so a position left empty stays as an empty string and fails the comparison.
    QStringList expected(form::kKmFirstTabPosition);
    for (const form::ControlLayout& control : form::kControls) {
        if (control.tabPosition != form::kNoTabStop) expected[control.tabPosition] = text_of(control.name);
    }
    // The column boxes follow in index order after every other tab stop.
    for (int i = 0; i <= tovrik::Km_Max; ++i) expected.append(QStringLiteral("km(%1)").arg(i));
    QCOMPARE(order, expected);
}

// Expands to main, which makes the application and runs each private slot; the definitions below
// still belong to the class.
QTEST_MAIN(Form1LayoutTest)
void Form1LayoutTest::focusMarkIsADottedFrameNotABlueOutline_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("開   始") << "Command1";
    QTest::newRow("Check1 on the grey") << "Check1";
}

// The focused control shows a frame of dots in its text's colour, as the Win32
// window does, and none of the style's blue: nothing blue is drawn on it, and
// its picture differs from the one without the focus.
void Form1LayoutTest::focusMarkIsADottedFrameNotABlueOutline() {
    QFETCH(QString, control);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Makes the style draw focus marks as it does after keyboard navigation.
    form.setAttribute(Qt::WA_KeyboardFocusChange);
    auto* widget = form.findChild<QWidget*>(control);
    QVERIFY(widget);
    // Moving the focus away first makes the plain picture one without the focus.
    form.Command2->setFocus(Qt::TabFocusReason);
    const QImage plain = widget->grab().toImage();
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
    const QImage focused = widget->grab().toImage();
    // A focus mark must change the picture at all.
    QVERIFY(focused != plain);
    int blue = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            const QColor c = focused.pixelColor(x, y);
            // Counts pixels whose blue clearly exceeds their red by over 40 and their green by
            // over 20; greys and the dotted frame in the text's colour are not counted.
            if (c.blue() > c.red() + 40 && c.blue() > c.green() + 20) ++blue;
        }
    }
    QCOMPARE(blue, 0);
}

#include "form1_layout_test.moc"
