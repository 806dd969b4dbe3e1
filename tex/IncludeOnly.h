#pragma once

#include <QString>
#include <QStringList>

// A document's \include'd chapters, and the main file that typesets one of them alone
// (\includeonly), the others' pages, numbers and references taken from their .aux files.
namespace IncludeOnly {

// The names \include takes in mainText, as written (no ".tex"), commented lines skipped.
QStringList Included(const QString& mainText);

// The name under which the file relativeFile (to the main file's folder) is
// \include'd, or empty.
QString NameOf(const QStringList& included, const QString& relativeFile);

// mainText with \includeonly{name} just before \begin{document}; empty when it has no
// \begin{document} or chooses chapters itself.
QString Only(const QString& mainText, const QString& name);

} // namespace IncludeOnly
