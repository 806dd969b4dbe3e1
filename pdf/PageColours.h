#pragma once

#include <QColor>
#include <QImage>

// The colours of a rendered page.
namespace PageColours {

// A page as paper: its image put on white (the renderer leaves what the PDF does not
// paint transparent). Opaque, RGB32.
QImage OnPaper(const QImage& rendered);

// The page for reading in the dark: every colour's lightness turned over with its hue
// and saturation kept (black text becomes light, white paper dark, a red stays red),
// then drawn between Dark and Light, so that no pixel glares. Black text on white
// paper becomes Light on Dark (13:1); a coloured mark (text, a link) keeps at least
// 4.5:1 against Dark, raised with its hue and chroma kept where the turn left it darker.
QImage ForTheDark(const QImage& page);
inline const QColor Dark(0x1E, 0x1E, 0x1E);
inline const QColor Light(0xE6, 0xE6, 0xE6);

// The contrast ratio of two colours as WCAG defines it (1 to 21).
double Contrast(const QColor& a, const QColor& b);

} // namespace PageColours
