#pragma once
// Form1, the program's only window: the user picks a drive, a folder, a CSV
// file, one or more list files, the header option, the columns and, in the
// menu bar above, the find options, starts a run and reads its result in the
// status line. What it does is the model's (form/form1_model.h); the window
// draws the model and passes input to it.

#include <QByteArray>
#include <QString>
#include <QList>
#include <QWidget>

#include <array>
#include <utility>
#include <vector>

#include "extract/limits.h"
#include "form/form1_layout.h"
#include "form/form1_menu.h"
#include "form/form1_model.h"
#include "window/column_check_box.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;

namespace tovrik::window {

class AutoSizeLabel;
class DriveListBox;
class FileListBox;
class FolderListBox;
class FolderWatcher;
class Form1Style;

class Form1 : public QWidget {
    Q_OBJECT
public:
    // mountTablePath names the table that lists the drives (mounted file systems);
    // startFolder is the folder shown first, as the file system names it (empty:
    // the one shown last, else the folder of the program itself); settings is
    // where the find options and the last folder are kept (none: the defaults
    // at every start, nothing kept).
    explicit Form1(QWidget* parent = nullptr,
                   const QString& mountTablePath = QStringLiteral("/proc/self/mounts"),
                   const QByteArray& startFolder = QByteArray(), form::SettingsStore* settings = nullptr);

    // Makes the folder current in Dir1, as opening it there does; a folder that
    // cannot be read leaves Dir1 as it is, says so in Label1 and gives false.
    bool openFolder(const QString& folder);
    // Opens paths handed to the program (its command line, files dropped on
    // the window): the first one's folder, with the CSV and list files among
    // them chosen (form/form1_model.h). Paths as the file system names them.
    bool openPaths(const QList<QByteArray>& paths);

    // How long a run goes on before Label1 shows its progress.
    void setProgressDelay(int milliseconds) { model_.setProgressDelay(std::chrono::milliseconds(milliseconds)); }

    // The controls, by the names of the window's design.
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QCheckBox* Check1 = nullptr;
    DriveListBox* Drive1 = nullptr;
    FolderListBox* Dir1 = nullptr;
    QLabel* Label2 = nullptr;
    FileListBox* File1 = nullptr;
    QLabel* Label3 = nullptr;
    FileListBox* File2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<ColumnCheckBox*, Km_Max + 1> km{};  // box c stands for CSV column c
    AutoSizeLabel* Label1 = nullptr;           // the status line
    // Above the controls: their area (Form1Client) keeps the design's size in
    // twips, and the window is higher by the menu bar.
    QMenuBar* MenuBar = nullptr;
    QWidget* Client = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* makeControl(const form::ControlLayout& layout);
    void createControls();
    void createMenuBar();
    void chooseMenuItem(const form::MenuItem& item, bool ticked);
    void showAbout();
    void placeControls();
    void applyColours();
    void applyFonts();
    void setFocusOrder();
    void connectHandlers();

    // Draws the parts of the model that changed.
    void showModel(unsigned parts);

    void Command1_Click();
    void Command2_Click();

    form::Form1Model model_;
    FolderWatcher* watcher_ = nullptr;  // on the folder the model shows
    Form1Style* formStyle_ = nullptr;   // the controls' and the menu bar's
    // The user's choice in File1 or File2 is being passed to the model: the
    // lists show it already and are not set from the model again.
    bool forwardingChoices_ = false;
    std::array<QWidget*, form::kControlCount> controls_{};  // by form::Control, as form/form1_layout.h lists them
    // The menu bar's items, as form::menu_bar() lists them menu by menu.
    std::vector<std::pair<const form::MenuItem*, QAction*>> menuItems_;
};

}  // namespace tovrik::window
