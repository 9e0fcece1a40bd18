#pragma once
// Form1, the program's only window: the user picks a drive, a folder, a CSV
// file, one or more list files, the header option and the columns, starts a
// run and reads its result in the status line.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QWidget>

#include <array>

#include "extract/limits.h"
#include "window/column_check_box.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tovrik {

class AutoSizeLabel;
class DriveListBox;
class FileListBox;
class FolderListBox;

class Form1 : public QWidget {
    Q_OBJECT
public:
    // mountTablePath names the table that lists the drives (mounted file systems);
    // startFolder is the folder shown first, as the file system names it (empty:
    // the folder of the program itself).
    explicit Form1(QWidget* parent = nullptr,
                   const QString& mountTablePath = QStringLiteral("/proc/self/mounts"),
                   const QByteArray& startFolder = QByteArray());

    // Makes the folder current in Dir1, as opening it there does; a folder that
    // cannot be read leaves Dir1 as it is, says so in Label1 and gives false.
    bool openFolder(const QString& folder);

    // How long a run goes on before Label1 shows its progress.
    void setProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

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

private:
    void createControls(const QString& mountTablePath);
    void placeControls();
    void applyColours();
    void applyFonts();
    void setFocusOrder();
    void connectHandlers();

    bool openFolderBytes(const QByteArray& folder);

    void Form_Load(const QByteArray& startFolder);
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();
    void Command1_Click();
    void Command2_Click();

    void showStatus(const QString& text);

    QHash<QString, QByteArray> driveFolders_;  // each drive's current folder: the last one shown on it
    int progressDelayMs_ = 500;
};

}  // namespace tovrik
