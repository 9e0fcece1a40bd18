#include "window/japanese_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace tovrik::window {

namespace {

// In order of preference; the MS font may be listed under its Latin name.
const QStringList kPreferredFamilies = {
    QStringLiteral("ＭＳ Ｐゴシック"),
    QStringLiteral("MS PGothic"),
    QStringLiteral("IPAPGothic"),
    QStringLiteral("IPA Pゴシック"),
};

}  // namespace

QString japanese_ui_family() {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : kPreferredFamilies) {
        if (installed.contains(family, Qt::CaseInsensitive)) return family;
    }
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    // A gothic (sans-serif) face reads better in small controls than a mincho one.
    for (const QString& family : japanese) {
        if (family.contains(QStringLiteral("Gothic"), Qt::CaseInsensitive)
            || family.contains(QStringLiteral("Sans"), Qt::CaseInsensitive)) {
            return family;
        }
    }
    if (!japanese.isEmpty()) return japanese.first();
    return kPreferredFamilies.first();  // none installed: let font matching do its best
}

bool japanese_font_installed() {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : kPreferredFamilies) {
        if (installed.contains(family, Qt::CaseInsensitive)) return true;
    }
    return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

QFont japanese_ui_font(double pointSize) {
    QFont font(japanese_ui_family());
    font.setPointSizeF(pointSize);
    return font;
}

}  // namespace tovrik::window
