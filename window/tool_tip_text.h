#pragma once
// Tool tips that show names and paths exactly and whole.

#include <QString>

namespace tovrik::window {

// The tool tip that shows the text as it is. Qt wraps a tool tip only where a
// line may break (spaces, between Japanese characters), so a long name or
// path without such places would run off the screen: a long text comes in
// lines, broken after a "/" where one is near a line's end. And Qt reads a tool
// tip that looks like markup ("<b>…") as markup, so such a text comes escaped.
QString plain_tool_tip(const QString& text);

}  // namespace tovrik::window
