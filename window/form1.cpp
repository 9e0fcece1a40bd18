#include "window/form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QScopedValueRollback>
#include <QUrl>

#include <string_view>
#include <vector>

#include "form/path_elision.h"
#include "window/auto_size_label.h"
#include "window/column_check_box.h"
#include "window/command_button.h"
#include "window/drive_list_box.h"
#include "window/file_list_box.h"
#include "window/folder_list_box.h"
#include "window/folder_watcher.h"
#include "window/form1_style.h"
#include "window/japanese_font.h"
#include "window/run_input_block.h"

namespace tovrik::window {

namespace {

using form::Background;
using form::ControlKind;
using form::ControlLayout;
using form::kControls;
using form::TextColour;

QString from_utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QColor colour_of(form::Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// Frame1's etched edge on the form's grey.
const QColor kFrameShadow(64, 64, 64);
const QColor kFrameLight(208, 208, 208);

}  // namespace

Form1::Form1(QWidget* parent, const QString& mountTablePath, const QByteArray& startFolder, form::SettingsStore* settings)
    : QWidget(parent), model_(form::native_file_system(QFile::encodeName(mountTablePath).toStdString())) {
    setWindowTitle(from_utf8(form::kTitle));
    QIcon icon;
    for (int size : {16, 32, 48, 256}) icon.addFile(QStringLiteral(":/tovrik/tovrik-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    setAcceptDrops(true);
    createControls();
    createMenuBar();
    applyColours();
    applyFonts();
    placeControls();  // after the fonts, which make the menu bar's height
    setFocusOrder();
    watcher_ = new FolderWatcher(this);
    connectHandlers();
    model_.setListener([this](unsigned parts) { showModel(parts); });
    model_.useSettings(settings);
    model_.load(startFolder.toStdString());
    // Every text would be boxes: the status line says so in words any font shows.
    if (!japanese_font_installed()) model_.reportNoJapaneseFont();
}

QWidget* Form1::makeControl(const ControlLayout& layout) {
    const QString caption = from_utf8(layout.caption);
    switch (layout.kind) {
    case ControlKind::CommandButton: {
        auto* button = new CommandButton(caption, Client);
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(caption, Client);
        box->setChecked(true);
        return box;
    }
    case ControlKind::DriveList:
        return new DriveListBox(Client);
    case ControlKind::FolderList:
        return new FolderListBox(Client);
    case ControlKind::SingleFileList:
        return new FileListBox(QAbstractItemView::SingleSelection, Client);
    case ControlKind::MultiFileList:
        return new FileListBox(QAbstractItemView::ExtendedSelection, Client);
    case ControlKind::Heading: {
        auto* label = new QLabel(caption, Client);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case ControlKind::Frame:
        return new QGroupBox(caption, Client);
    case ControlKind::StatusLine:
        return new AutoSizeLabel(Client);
    }
    return nullptr;
}

void Form1::createControls() {
    // Every control draws its focus mark as the Win32 window does: a dotted frame.
    formStyle_ = new Form1Style;
    formStyle_->setParent(this);
    Form1Style* formStyle = formStyle_;
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Form1Client"));
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        controls_[i] = makeControl(kControls[i]);
        controls_[i]->setObjectName(from_utf8(kControls[i].name));
        controls_[i]->setStyle(formStyle);
        if (i == form::Frame1) {
            // The column boxes are Frame1's, made with it: they lie above it and below the status line.
            for (int c = 0; c <= Km_Max; ++c) {
                km[c] = new ColumnCheckBox(controls_[i]);
                km[c]->setStyle(formStyle);
                km[c]->setObjectName(QStringLiteral("km"));
                km[c]->setProperty("Index", c);  // the boxes form one array, told apart by index
            }
        }
    }
    Command1 = static_cast<QPushButton*>(controls_[form::Command1]);
    Command2 = static_cast<QPushButton*>(controls_[form::Command2]);
    Check1 = static_cast<QCheckBox*>(controls_[form::Check1]);
    Drive1 = static_cast<DriveListBox*>(controls_[form::Drive1]);
    Dir1 = static_cast<FolderListBox*>(controls_[form::Dir1]);
    Label2 = static_cast<QLabel*>(controls_[form::Label2]);
    File1 = static_cast<FileListBox*>(controls_[form::File1]);
    Label3 = static_cast<QLabel*>(controls_[form::Label3]);
    File2 = static_cast<FileListBox*>(controls_[form::File2]);
    Frame1 = static_cast<QGroupBox*>(controls_[form::Frame1]);
    Label1 = static_cast<AutoSizeLabel*>(controls_[form::Label1]);
}

void Form1::createMenuBar() {
    MenuBar = new QMenuBar(this);
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    // In the window, above the controls, whatever the desktop does with menus.
    MenuBar->setNativeMenuBar(false);
    // Alt alone steps into it, as on Windows (Form1Style says so).
    MenuBar->setStyle(formStyle_);
    for (const form::Menu& menu : form::menu_bar()) {
        QMenu* shown = MenuBar->addMenu(from_utf8(menu.title));
        for (const form::MenuItem& item : menu.items) {
            QAction* action = shown->addAction(from_utf8(item.label));
            action->setCheckable(item.command == form::MenuCommand::FindOption);
            connect(action, &QAction::triggered, this, [this, &item](bool ticked) { chooseMenuItem(item, ticked); });
            menuItems_.emplace_back(&item, action);
        }
    }
}

void Form1::chooseMenuItem(const form::MenuItem& item, bool ticked) {
    switch (item.command) {
    case form::MenuCommand::FindOption:
        model_.setFindOption(item.option, form::option_on_when_ticked(item, ticked));
        break;
    case form::MenuCommand::TickAllColumns: model_.tickAllColumns(true); break;
    case form::MenuCommand::UntickAllColumns: model_.tickAllColumns(false); break;
    case form::MenuCommand::About: showAbout(); break;
    }
}

void Form1::showAbout() {
    QMessageBox about(QMessageBox::Information, QStringLiteral("バージョン情報"), from_utf8(model_.aboutText()), QMessageBox::Ok, this);
    about.setObjectName(QStringLiteral("About"));
    about.setTextFormat(Qt::PlainText);  // a path is shown as it is
    about.setIconPixmap(windowIcon().pixmap(48, 48));
    about.exec();
}

void Form1::placeControls() {
    const int dpi = logicalDpiX();
    auto place = [dpi](QWidget* widget, const form::TwipsRect& at) {
        widget->setGeometry(form::twips_to_pixels(at.left, dpi), form::twips_to_pixels(at.top, dpi),
                            form::twips_to_pixels(at.width, dpi), form::twips_to_pixels(at.height, dpi));
    };
    // The layout is fixed, so the window keeps the size it was designed with,
    // higher by the menu bar above it.
    const int width = form::twips_to_pixels(form::kInnerWidth, dpi), height = form::twips_to_pixels(form::kInnerHeight, dpi);
    const int menuHeight = MenuBar->heightForWidth(width) > 0 ? MenuBar->heightForWidth(width) : MenuBar->sizeHint().height();
    setFixedSize(width, menuHeight + height);
    MenuBar->setGeometry(0, 0, width, menuHeight);
    Client->setGeometry(0, menuHeight, width, height);
    for (std::size_t i = 0; i < kControls.size(); ++i) place(controls_[i], kControls[i].place);
    for (int c = 0; c <= Km_Max; ++c) place(km[c], form::km_place(c));  // inside Frame1
    const form::TwipsRect status = kControls[form::Label1].place;
    Label1->setMinimumTextWidth(form::twips_to_pixels(status.width, dpi));
    Label1->setMaximumTextWidth(form::twips_to_pixels(form::kLabel1RightEdge - status.left, dpi));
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
    auto background_of = [](Background background) {
        return colour_of(background == Background::HeadingGrey ? form::kHeadingGrey : form::kFormGrey);
    };
    auto text_of = [&standard](TextColour text) {
        return text == TextColour::White ? QColor(Qt::white) : standard.color(QPalette::WindowText);
    };
    // The controls' area; the menu bar above it keeps the toolkit's own look.
    paint(Client, background_of(form::kFormBackground), text_of(TextColour::Plain));
    // A plain control keeps its own look on the form.
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].background != Background::Plain) {
            paint(controls_[i], background_of(kControls[i].background), text_of(kControls[i].text));
        }
    }
    QPalette etched = Frame1->palette();
    etched.setColor(QPalette::Dark, kFrameShadow);
    etched.setColor(QPalette::Light, kFrameLight);
    Frame1->setPalette(etched);
    // The column boxes keep the ordinary look of a check box, not the frame's colours they would inherit.
    static_assert(form::kKmBackground == Background::Plain);
    for (QCheckBox* box : km) paint(box, standard.color(QPalette::Button), text_of(TextColour::Plain));
}

void Form1::applyFonts() {
    // Set on every control, so no style or theme gives one a font without Japanese.
    const QFont formFont = japanese_ui_font(form::font_points(form::FontRole::Form));
    setFont(formFont);
    for (QWidget* child : findChildren<QWidget*>()) child->setFont(formFont);
    static_assert(form::kKmFont == form::FontRole::Form);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].font != form::FontRole::Form) controls_[i]->setFont(japanese_ui_font(form::font_points(kControls[i].font)));
    }
}

void Form1::setFocusOrder() {
    std::vector<QWidget*> order(form::kKmFirstTabPosition + km.size(), nullptr);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].tabPosition != form::kNoTabStop) order[static_cast<std::size_t>(kControls[i].tabPosition)] = controls_[i];
    }
    for (std::size_t c = 0; c < km.size(); ++c) order[form::kKmFirstTabPosition + c] = km[c];
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void Form1::connectHandlers() {
    connect(Drive1, &DriveListBox::aboutToDropDown, this, [this] { model_.listDrives(); });
    connect(Drive1, &DriveListBox::driveChosen, this, [this](const QByteArray& drive) { model_.chooseDrive(drive.toStdString()); });
    connect(Dir1, &FolderListBox::folderOpened, this, [this](const QByteArray& folder) {
        if (!model_.openFolder(folder.toStdString())) Dir1->showCurrentFolder();
    });
    // The folder read again: on F5, a click on the open folder, and when files come and go in it.
    connect(Dir1, &FolderListBox::currentFolderClicked, this, [this] { model_.refresh(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] { model_.refresh(); });
    // F10 opens the first menu, as it does in the desktop's own programs.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            [this] { MenuBar->setActiveAction(MenuBar->actions().constFirst()); });
    connect(watcher_, &FolderWatcher::folderChanged, this, [this] { model_.refresh(); });
    // A choice made with the mouse or the keys, passed on as the ranges that
    // changed; drawing the list from the model stays quiet.
    connect(File1, &FileListBox::rangesChosen, this, [this] {
        const QScopedValueRollback forwarding(forwardingChoices_, true);
        const QModelIndexList chosen = File1->selectionModel()->selectedIndexes();  // one row at most
        model_.chooseCsv(chosen.isEmpty() ? -1 : chosen.first().row());
    });
    connect(File2, &FileListBox::rangesChosen, this,
            [this](const QList<QPair<int, int>>& chosen, const QList<QPair<int, int>>& unchosen) {
                const QScopedValueRollback forwarding(forwardingChoices_, true);
                for (const auto& [first, last] : unchosen) model_.setListRangeChosen(first, last, false);
                for (const auto& [first, last] : chosen) model_.setListRangeChosen(first, last, true);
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
    if (parts & form::Form1Model::Drive) Drive1->showDrives(model_.drives(), model_.drive());
    if (parts & (form::Form1Model::Folders | form::Form1Model::Drive)) watcher_->watch(folder);
    if (parts & form::Form1Model::CsvFiles) {
        File1->showEntries(folder, model_.csvFiles());
    } else if ((parts & form::Form1Model::CsvChoice) && !forwardingChoices_) {
        File1->showChoices(model_.csvFiles());
    }
    if (parts & form::Form1Model::ListFiles) {
        File2->showEntries(folder, model_.listFiles());
    } else if ((parts & form::Form1Model::ListChoices) && !forwardingChoices_) {
        File2->showChoices(model_.listFiles());
    }
    if (parts & form::Form1Model::Columns) {
        for (std::size_t c = 0; c < km.size(); ++c) {
            const form::ColumnBox& box = model_.columns()[c];
            const QSignalBlocker quiet(km[c]);
            km[c]->setColumnName(from_utf8(box.caption), box.cut);
            km[c]->setChecked(box.ticked);
        }
    }
    if (parts & form::Form1Model::Options) {
        for (const auto& [item, action] : menuItems_) {
            const QSignalBlocker quiet(action);
            if (action->isCheckable()) action->setChecked(form::menu_item_ticked(*item, model_.findOptions()));
        }
        setWindowTitle(from_utf8(model_.title()));
    }
    if (parts & form::Form1Model::Status) {
        const form::StatusLine& line = model_.statusLine();
        Label1->setAutoSizedText(from_utf8(line.text), static_cast<qsizetype>(form::utf16_length(line.text, line.pathStart)),
                                 static_cast<qsizetype>(form::utf16_length(line.text, line.pathEnd)));
    }
}

void Form1::showEvent(QShowEvent* event) {
    // The focused control shows its focus mark from the start, not only after
    // a Tab: 開   始 has the focus, and Space or Enter starts a run. Showing
    // the window clears the mark's setting, so it is set here.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget::showEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
    model_.rememberFolder();
    QWidget::closeEvent(event);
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

}  // namespace tovrik::window
