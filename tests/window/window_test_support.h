#pragma once
// Helpers for the window tests: files in CP932 as the program reads them, the
// captions controls show, and choosing entries in the window's lists the way a
// user does, with the mouse.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QAbstractItemView;
class QTreeWidget;

namespace tovrik::testing {

// The CP932 bytes of a text (all test texts can be encoded).
QByteArray to_cp932(const QString& text);

// Writes the bytes to the file, replacing it; false when that fails.
bool write_file(const QString& path, const QByteArray& bytes);
QByteArray read_file(const QString& path);

// The same for a path given as the file system's bytes (a name in Shift JIS has no
// UTF-8 spelling), and making a folder so named.
bool write_file_named(const QByteArray& path, const QByteArray& bytes);
QByteArray read_file_named(const QByteArray& path);
bool make_folder_named(const QByteArray& path);
// Removes a folder and all it holds; QDir cannot, where a name is not UTF-8.
bool remove_folder_named(const QByteArray& path);

// The text a tool tip shows, markup read as Qt reads it, without the line breaks
// that the window puts into long tool tips.
QString tool_tip_shown(const QString& toolTip);

// What a button or column box shows: the caption with Qt's "&&" read back as
// the one "&" it stands for.
QString shown_caption(const QAbstractButton* button);

// Clicks the named entry of a file list, with the given keys held down.
bool click_entry(QAbstractItemView* list, const QString& name, Qt::KeyboardModifiers keys = Qt::NoModifier);

// Double-clicks the named entry of the folder list.
bool double_click_folder(QTreeWidget* folders, const QString& text);

// The texts of the folder list's entries, top to bottom, each indented by two
// spaces for every level below the top.
QStringList folder_entries(const QTreeWidget* folders);

}  // namespace tovrik::testing
