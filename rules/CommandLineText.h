#pragma once

#include <QString>
#include <QStringList>

// Splits a command-line text (program, blank, arguments) into an argument list by the
// Windows rules, so that every program starts from a list and never through a shell:
//  - blanks and tabs separate arguments, except inside double quotes;
//  - the program (first word) ends at its closing quote or first blank, with no
//    backslash escapes (a quoted program path may hold blanks);
//  - in the arguments, 2n backslashes before a quote give n backslashes and the quote
//    opens or closes a quoted part; 2n+1 give n backslashes and a literal quote;
//    backslashes before anything else stay as they are; inside quotes "" is a quote.
// An empty quoted pair ("") is an empty argument.
QStringList SplitCommandLine(const QString& commandLine);

// The arguments as written: what follows the program and the one blank after it, every
// other blank kept ("xelatex  -a  b" gives " -a  b").
QString ArgumentsText(const QString& commandLine);
