/*
 * Helpers shared by the window tests: converting text to CP932 bytes, reading and writing files by
 * QString path or by raw byte path, making and recursively removing folders whose names are bytes,
 * reducing tool tips and button captions to the text a user sees, and clicking entries in list and
 * tree views. The byte-path helpers hand the QByteArray's bytes straight to the C and POSIX calls,
 * so names that are not valid UTF-8 can be created and read. The click helpers look an item up by
 * its exact display text and click nothing unless exactly one item matches.
 */
#include "window_test_support.h"

#include <QAbstractButton>
#include <QFile>
#include <QAbstractItemView>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTreeWidget>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "extract/text/text_conversion.h"

namespace tovrik::testing {

QByteArray to_cp932(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::optional<std::string> cp932 =
        convert_text(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), Encoding::Utf8,
                     Encoding::Cp932);
    // When conversion fails the result is empty, never a partial conversion.
    return cp932 ? QByteArray(cp932->data(), static_cast<qsizetype>(cp932->size())) : QByteArray();
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only if the file opened and every byte was written; Truncate drops any earlier content.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    // A file that cannot be opened yields the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write_file_named(const QByteArray& path, const QByteArray& bytes) {
    FILE* file = std::fopen(path.constData(), "wb");
    if (!file) return false;
    const auto size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, file) == size;
    // fclose runs even after a short write, and its result counts because buffered bytes are
    // flushed there.
    return std::fclose(file) == 0 && written;
}

QByteArray read_file_named(const QByteArray& path) {
    FILE* file = std::fopen(path.constData(), "rb");
    if (!file) return {};
    QByteArray bytes;
    char buffer[4096];
    // The loop stops when fread returns 0, so a read error ends it just as the end of the file
    // does.
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file)) {
        bytes.append(buffer, static_cast<qsizetype>(got));
    }
    std::fclose(file);
    return bytes;
}

bool make_folder_named(const QByteArray& path) {
    // The 0755 mode is still reduced by the process umask.
    return ::mkdir(path.constData(), 0755) == 0;
}

// Keeps going after a failure so that as much as possible is removed, and returns false if any
// entry or the folder itself could not be removed.
bool remove_folder_named(const QByteArray& path) {
    DIR* dir = ::opendir(path.constData());
    if (!dir) return false;
    bool removed = true;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        const QByteArray inner = path + '/' + name;
        struct stat st {};
        // lstat does not follow links, so a link to a folder is unlinked instead of having its
        // target emptied.
        if (::lstat(inner.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            removed = remove_folder_named(inner) && removed;
        } else {
            removed = ::unlink(inner.constData()) == 0 && removed;
        }
    }
    ::closedir(dir);
    // rmdir comes last, once the entries are gone, since it removes only empty folders.
    return ::rmdir(path.constData()) == 0 && removed;
}

QString tool_tip_shown(const QString& toolTip) {
    QString text = Qt::mightBeRichText(toolTip) ? QTextDocumentFragment::fromHtml(toolTip).toPlainText() : toolTip;
    // Wrapped tool tips hold newlines or U+2028; removing both gives the text without the added
    // breaks.
    return text.remove(QLatin1Char('\n')).remove(QChar::LineSeparator);
}

QString shown_caption(const QAbstractButton* button) {
    // Undoes the ampersand escaping, so a caption of "a&&b" shows as "a&b".
    return QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

bool click_entry(QAbstractItemView* list, const QString& name, Qt::KeyboardModifiers keys) {
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 2, Qt::MatchExactly);
    if (found.size() != 1) return false;
    list->scrollTo(found.first());
    // Clicks the centre of the entry's rectangle after scrolling it into view, so the click lands
    // on the entry.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, list->visualRect(found.first()).center());
    return true;
}

bool double_click_folder(QTreeWidget* folders, const QString& text) {
    const QList<QTreeWidgetItem*> found = folders->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1) return false;
    folders->scrollToItem(found.first());
    const QPoint at = folders->visualItemRect(found.first()).center();
    // A double-click arrives as a click followed by the second press, which Qt reports as a double-click.
    QTest::mouseClick(folders->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(folders->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

QStringList folder_entries(const QTreeWidget* folders) {
    QStringList entries;
    // The const_cast is needed only because the iterator takes a non-const tree; the loop just
    // reads the items.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(folders)); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++depth;
        // Each level of depth adds two spaces, so a child of a top-level item reads "  name".
        entries.append(QString(2 * depth, QLatin1Char(' ')) + (*it)->text(0));
    }
    return entries;
}

}  // namespace tovrik::testing
