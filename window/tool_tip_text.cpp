#include "window/tool_tip_text.h"

#include <QTextDocument>

namespace tovrik {

QString plain_tool_tip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}

}  // namespace tovrik
