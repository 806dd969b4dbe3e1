#pragma once

#include <QFont>
#include <QString>

// The editor's font: the configured family when the system has it; otherwise a
// fixed-width font that carries Hangul (NanumGothicCoding, from fonts-nanum), in which
// every Latin character takes one column and every Hangul syllable exactly two, so
// columns line up in mixed Korean and English text; failing that, the system's
// fixed-width font.
namespace EditorFont {

QFont Choose(const QString& family, int pointSize);

// Whether font draws U+005C as a backslash. Many Korean fonts (Baekmuk Dotum and
// Gulim, NanumGothic, like Gulim on Windows) draw the won sign there, which turns every TeX command
// into "₩section".
bool DrawsBackslash(const QFont& font);

// font itself when it draws a backslash; otherwise, at its size, the first of
// preferredFamily, the Hangul fixed-width font, the system's fixed-width font and
// DejaVu Sans that does.
QFont WithBackslash(const QFont& font, const QString& preferredFamily);

// Text that quotes TeX (tool tips, lists of results, message boxes, fields and labels
// of dialogs) is shown in fonts that draw a backslash: every such widget there is, and
// each made later as it is polished, whose font draws a won sign gets
// WithBackslash(its font, preferredFamily). Menus, tabs and buttons keep theirs.
void ShowBackslashesInTeXText(const QString& preferredFamily);

inline constexpr char HangulFixedFamily[] = "NanumGothicCoding";

} // namespace EditorFont
