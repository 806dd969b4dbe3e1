#pragma once

#include <QByteArray>
#include <QString>

// The main-project marker of a multi-file document: among the first two lines of a
// TeX source, a line that contains "PROJECTMAIN" in any letter case and an "=". The
// text after the first "=" (trimmed, quotes kept) names the main file, relative to
// the folder of the file that holds the marker. The later of two markers wins.
//
// Returns the expanded main file named by the marker, or empty when there is none.
// contents are the file's bytes; only its first two lines are looked at.
QString ProjectMainFromMarker(const QByteArray& contents, const QString& folder);
