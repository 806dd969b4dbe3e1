#pragma once

#include <QDir>
#include <QString>

#include <string>

// The one text Windows hands a program as its command line: the program's path,
// quoted, a blank and the arguments as they were written, every blank kept.
inline std::wstring ProgramCommandLine(const QString& program, const QString& argumentsText) {
    return (u'"' + QDir::toNativeSeparators(program) + QStringLiteral("\" ") + argumentsText)
        .toStdWString();
}
