#pragma once

#include <QString>

// One line of plain explanation and the likely mend for the most frequent TeX and
// LaTeX errors, in English and Korean. The table is data shipped with the program
// (hints/errorhints.tsv: a regular expression for the message, then the two hints).
namespace ErrorHints {

// The hint for a message TeX printed, or empty; in Korean when korean is set.
QString For(const QString& message, bool korean);

// Whether the user's locale asks for Korean.
bool UserReadsKorean();

} // namespace ErrorHints
