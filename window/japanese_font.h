#pragma once
// The window's texts are Japanese: every control uses a font that has the
// kana and kanji, so none of them shows boxes.

#include <QFont>
#include <QString>

namespace tovrik::window {

// The family to use: "ＭＳ Ｐゴシック" where it is installed, else the
// metric-compatible IPAPGothic, else any font that covers Japanese.
QString japanese_ui_family();

QFont japanese_ui_font(double pointSize);

// Whether any installed font has Japanese letters; without one every text of
// the window shows as boxes.
bool japanese_font_installed();

}  // namespace tovrik::window
