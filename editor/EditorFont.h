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

inline constexpr char HangulFixedFamily[] = "NanumGothicCoding";

} // namespace EditorFont
