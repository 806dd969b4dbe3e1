#include "EditorFont.h"

#include <QFontDatabase>

namespace EditorFont {

QFont Choose(const QString& family, int pointSize) {
    QFont font;
    const QString hangulFixed = QString::fromLatin1(HangulFixedFamily);
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        font = QFont(family);
    else if (QFontDatabase::hasFamily(hangulFixed))
        font = QFont(hangulFixed);
    else
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(pointSize);
    // A family that is missing after all is replaced by the system's; the hint keeps
    // it fixed-width.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

} // namespace EditorFont
