#include "window/form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>

#include "window/auto_size_label.h"
#include "window/column_check_box.h"
#include "window/command_button.h"
#include "window/drive_list_box.h"
#include "window/file_list_box.h"
#include "window/form1_style.h"
#include "window/folder_list_box.h"
#include "window/japanese_font.h"
#include "window/run_input_block.h"
#include "window/twips.h"

namespace tovrik {

namespace {

// The window's inner area and the controls' places, in twips.
constexpr int Inner_Width = 7200;
constexpr int Inner_Height = 6840;

struct Placement {
    int left, top, width, height;
};

constexpr Placement Command1_Place{3960, 120, 1455, 495};
constexpr Placement Command2_Place{5760, 120, 1335, 495};
constexpr Placement Check1_Place{120, 120, 3495, 375};
constexpr Placement Drive1_Place{120, 720, 2175, 300};
constexpr Placement Dir1_Place{120, 1080, 2175, 930};
constexpr Placement Label2_Place{120, 2160, 2175, 255};
constexpr Placement File1_Place{120, 2400, 2175, 1710};
constexpr Placement Label3_Place{120, 4320, 2175, 255};
constexpr Placement File2_Place{120, 4560, 2175, 1710};
constexpr Placement Frame1_Place{2640, 720, 4455, 5535};
constexpr Placement Label1_Place{480, 6480, 60, 315};
// The status line grows to its text up to the right edge of Frame1 and Command2.
constexpr int Label1_Right_Edge = 7095;

// The column boxes stand in two columns of 22 inside Frame1.
constexpr int Km_Per_Column = 22;
constexpr int Km_Width = 1935;
constexpr int Km_Height = 180;
constexpr Placement km_place(int index) {
    const int column = index / Km_Per_Column;
    const int row = index % Km_Per_Column;
    return {column == 0 ? 120 : 2280, 240 + 240 * row, Km_Width, Km_Height};
}

constexpr double Form_Font_Points = 9.0;  // the usual size of Japanese window texts
constexpr double Heading_Font_Points = 11.25;
constexpr double Status_Font_Points = 9.75;

const QColor Form_Grey(128, 128, 128);
const QColor Heading_Grey(224, 224, 224);
const QColor Frame_Shadow(64, 64, 64);
const QColor Frame_Light(208, 208, 208);

QString from_utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

Form1::Form1(QWidget* parent, const QString& mountTablePath, const QByteArray& startFolder)
    : QWidget(parent), model_(form::native_file_system(QFile::encodeName(mountTablePath).toStdString())) {
    setWindowTitle(QStringLiteral("Tovrik Ver.1.0"));
    QIcon icon;
    for (int size : {16, 32, 48, 256}) icon.addFile(QStringLiteral(":/tovrik/tovrik-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    setAcceptDrops(true);
    createControls(mountTablePath);
    placeControls();
    applyColours();
    applyFonts();
    setFocusOrder();
    connectHandlers();
    model_.setListener([this](unsigned parts) { showModel(parts); });
    model_.load(startFolder.toStdString());
}

void Form1::createControls(const QString& mountTablePath) {
    Command1 = new CommandButton(QStringLiteral("開   始"), this);
    Command2 = new CommandButton(QStringLiteral("終了"), this);
    Check1 = new QCheckBox(QStringLiteral("ＣＳＶファイルの１行目を無条件抽出する"), this);
    Drive1 = new DriveListBox(mountTablePath, this);
    Dir1 = new FolderListBox(this);
    Label2 = new QLabel(QStringLiteral("　　　CSVファイル"), this);
    File1 = new FileListBox(QAbstractItemView::SingleSelection, this);
    Label3 = new QLabel(QStringLiteral("　　　リストファイル"), this);
    File2 = new FileListBox(QAbstractItemView::ExtendedSelection, this);
    Frame1 = new QGroupBox(QStringLiteral("抽出項目選択"), this);
    auto* formStyle = new Form1Style;
    formStyle->setParent(this);
    Frame1->setStyle(formStyle);
    for (int c = 0; c <= Km_Max; ++c) {
        km[c] = new ColumnCheckBox(Frame1);
        km[c]->setStyle(formStyle);
        km[c]->setObjectName(QStringLiteral("km"));
        km[c]->setProperty("Index", c);  // the boxes form one array, told apart by index
    }
    Label1 = new AutoSizeLabel(this);

    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Check1->setObjectName(QStringLiteral("Check1"));
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    File1->setObjectName(QStringLiteral("File1"));
    Label3->setObjectName(QStringLiteral("Label3"));
    File2->setObjectName(QStringLiteral("File2"));
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1->setObjectName(QStringLiteral("Label1"));

    Check1->setChecked(true);
    Label2->setTextFormat(Qt::PlainText);
    Label3->setTextFormat(Qt::PlainText);
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);
}

void Form1::placeControls() {
    const double dpi = logicalDpiX();
    auto place = [dpi](QWidget* widget, const Placement& at) {
        widget->setGeometry(twips_rect(at.left, at.top, at.width, at.height, dpi));
    };
    // The layout is fixed, so the window keeps the size it was designed with.
    setFixedSize(twips_to_pixels(Inner_Width, dpi), twips_to_pixels(Inner_Height, dpi));
    place(Command1, Command1_Place);
    place(Command2, Command2_Place);
    place(Check1, Check1_Place);
    place(Drive1, Drive1_Place);
    place(Dir1, Dir1_Place);
    place(Label2, Label2_Place);
    place(File1, File1_Place);
    place(Label3, Label3_Place);
    place(File2, File2_Place);
    place(Frame1, Frame1_Place);
    for (int c = 0; c <= Km_Max; ++c) place(km[c], km_place(c));
    place(Label1, Label1_Place);
    Label1->setMinimumTextWidth(twips_to_pixels(Label1_Place.width, dpi));
    Label1->setMaximumTextWidth(twips_to_pixels(Label1_Right_Edge - Label1_Place.left, dpi));
}

void Form1::applyColours() {
    const QPalette standard = QApplication::palette();
    auto paint = [](QWidget* widget, const QColor& background, const QColor& text) {
        QPalette palette = widget->palette();
        palette.setColor(widget->backgroundRole(), background);  // a check box fills with Button
        palette.setColor(QPalette::WindowText, text);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    };
    paint(this, Form_Grey, standard.color(QPalette::WindowText));
    paint(Check1, Form_Grey, Qt::white);
    paint(Frame1, Form_Grey, Qt::white);
    QPalette etched = Frame1->palette();
    etched.setColor(QPalette::Dark, Frame_Shadow);
    etched.setColor(QPalette::Light, Frame_Light);
    Frame1->setPalette(etched);
    paint(Label2, Heading_Grey, standard.color(QPalette::WindowText));
    paint(Label3, Heading_Grey, standard.color(QPalette::WindowText));
    paint(Label1, Form_Grey, Qt::white);
    // The column boxes keep the ordinary look of a check box, not the frame's colours.
    for (QCheckBox* box : km) {
        paint(box, standard.color(QPalette::Button), standard.color(QPalette::WindowText));
    }
}

void Form1::applyFonts() {
    // Set on every control, so no style or theme gives one a font without Japanese.
    const QFont formFont = japanese_ui_font(Form_Font_Points);
    setFont(formFont);
    for (QWidget* child : findChildren<QWidget*>()) child->setFont(formFont);
    Label2->setFont(japanese_ui_font(Heading_Font_Points));
    Label3->setFont(japanese_ui_font(Heading_Font_Points));
    Label1->setFont(japanese_ui_font(Status_Font_Points));
}

void Form1::setFocusOrder() {
    QWidget* const order[] = {Command1, Command2, Dir1, File1, Drive1, File2, Check1};
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    for (QCheckBox* box : km) {
        QWidget::setTabOrder(previous, box);
        previous = box;
    }
}

void Form1::connectHandlers() {
    connect(Drive1, &DriveListBox::driveChosen, this,
            [this](const QString& drive) { model_.chooseDrive(QFile::encodeName(drive).toStdString()); });
    connect(Dir1, &FolderListBox::folderOpened, this, [this](const QByteArray& folder) {
        if (!model_.openFolder(folder.toStdString())) Dir1->showCurrentFolder();
    });
    // A choice made with the mouse or the keys; drawing the list from the model stays quiet.
    connect(File1, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = File1->selectedItems();
        model_.chooseCsv(chosen.isEmpty() ? -1 : File1->row(chosen.first()));
    });
    connect(File2, &QListWidget::itemSelectionChanged, this, [this] {
        std::vector<bool> chosen;
        for (int row = 0; row < File2->count(); ++row) chosen.push_back(File2->item(row)->isSelected());
        model_.setListsChosen(chosen);
    });
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { model_.setHeaderOption(on); });
    for (int c = 0; c <= Km_Max; ++c) {
        connect(km[c], &QCheckBox::toggled, this, [this, c](bool on) { model_.setColumnTicked(c, on); });
    }
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

bool Form1::openFolder(const QString& folder) {
    return model_.openFolder(QFile::encodeName(folder).toStdString());
}

bool Form1::openPaths(const QList<QByteArray>& paths) {
    std::vector<std::string> given;
    for (const QByteArray& path : paths) given.push_back(path.toStdString());
    return model_.openPaths(given);
}

namespace {
// The local files dragged, as the file system names them (a name that is no
// UTF-8 comes percent-encoded byte for byte); none when any of them is not a
// local file (a web link).
QList<QByteArray> local_files(const QMimeData* data) {
    QList<QByteArray> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        paths << QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    }
    return paths;
}
}  // namespace

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (!model_.running() && !local_files(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    const QList<QByteArray> paths = local_files(event->mimeData());
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    openPaths(paths);
}

void Form1::showModel(unsigned parts) {
    const QByteArray folder = QByteArray::fromStdString(model_.folder());
    if (parts & form::Form1Model::Folders) Dir1->showEntries(folder, model_.folderEntries(), model_.currentFolderRow());
    if (parts & form::Form1Model::Drive) Drive1->showDrive(QFile::decodeName(QByteArray::fromStdString(model_.drive())));
    if (parts & form::Form1Model::CsvFiles) File1->showEntries(folder, model_.csvFiles());
    if (parts & form::Form1Model::ListFiles) File2->showEntries(folder, model_.listFiles());
    if (parts & form::Form1Model::Columns) {
        for (std::size_t c = 0; c < km.size(); ++c) {
            const form::ColumnBox& box = model_.columns()[c];
            const QSignalBlocker quiet(km[c]);
            km[c]->setColumnName(from_utf8(box.caption), box.cut);
            km[c]->setChecked(box.ticked);
        }
    }
    if (parts & form::Form1Model::Status) Label1->setAutoSizedText(from_utf8(model_.status()));
}

void Form1::showEvent(QShowEvent* event) {
    // The focused control shows its focus mark from the start, not only after
    // a Tab: 開   始 has the focus, and Space or Enter starts a run. Showing
    // the window clears the mark's setting, so it is set here.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget::showEvent(event);
}

void Form1::Command1_Click() {
    bool closing = false;
    {
        // Each status and, on a long run, its progress show at once; the input
        // block drops the input that arrives meanwhile, but for closing the
        // window, which stops the run and then ends the program.
        const RunInputBlock noInputDuringRun(Command2, [this, &closing] {
            closing = true;
            model_.stopRun();
        });
        model_.start([] { QCoreApplication::processEvents(); });
    }
    if (closing) Command2_Click();
}

void Form1::Command2_Click() {
    // No file is open between events, so ending is all there is to do.
    close();
    QCoreApplication::quit();
}

}  // namespace tovrik
