#pragma once
// Tool tips that show names and paths exactly: Qt reads a tool tip that looks
// like markup ("<b>…") as markup, so such a text is given escaped.

#include <QString>

namespace tovrik {

QString plain_tool_tip(const QString& text);

}  // namespace tovrik
