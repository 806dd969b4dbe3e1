#pragma once

#include <QString>
#include <QStringList>

// Commenting lines out with TeX's % and back: lines that all begin (after blanks) with a
// comment sign lose that sign; otherwise every line that is not blank gets one at its
// start.
namespace LineComments {

// Whether toggling lines takes their signs away: every line that is not blank begins,
// after its blanks, with %; and one at least is not blank.
bool AllCommented(const QStringList& lines);

// Where the sign that toggling takes away stands in line (after its blanks), or -1.
qsizetype SignAt(const QString& line);

} // namespace LineComments
