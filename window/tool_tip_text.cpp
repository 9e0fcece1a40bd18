/*
 * Builds a tool tip that shows text verbatim. in_lines cuts the text into lines of at most 64
 * UTF-16 units. plain_tool_tip joins them with newlines, or escapes each line and joins them with
 * <br> when Qt might read the text as markup.
 */
#include "window/tool_tip_text.h"

#include <QStringList>
#include <QTextDocument>

namespace tovrik::window {

namespace {

constexpr qsizetype kLineCharacters = 64;

QStringList in_lines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    while (text.size() - start > kLineCharacters) {
        qsizetype end = start + kLineCharacters;
        const qsizetype slash = text.lastIndexOf(QLatin1Char('/'), end - 1);
        // A slash counts only in the line's second half, so no line but the last is shorter than
        // 33 units; with a slash at 40 from start 0, the line ends at 41.
        if (slash >= start + kLineCharacters / 2) {
            end = slash + 1;
        } else if (text.at(end - 1).isHighSurrogate()) {
            --end;  // a character beyond the BMP stays whole
        }
        lines.append(text.mid(start, end - start));
        start = end;
    }
    lines.append(text.mid(start));
    return lines;
}

}  // namespace

QString plain_tool_tip(const QString& text) {
    const QStringList lines = in_lines(text);
    // Escaping line by line keeps the <br> joins as markup, and pre-wrap keeps the spaces as they
    // are.
    if (!Qt::mightBeRichText(text)) return lines.join(QLatin1Char('\n'));
    QStringList escaped;
    for (const QString& line : lines) escaped.append(line.toHtmlEscaped());
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(escaped.join(QStringLiteral("<br>")));
}

}  // namespace tovrik::window
