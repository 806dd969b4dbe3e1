/*
 * Reads a main file's name out of the head of a source: firstTwoLines cuts the bytes, and each
 * line with a marker has its value trimmed and expanded through the PathText functions.
 */
#include "ProjectMarker.h"

#include "PathText.h"

#include <QList>

namespace {

// The first two lines; a line ends at CR LF, LF or CR.
QList<QByteArray> firstTwoLines(const QByteArray& contents) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (lines.size() < 2 && start < contents.size()) {
        qsizetype end = start;
        while (end < contents.size() && contents[end] != '\n' && contents[end] != '\r')
            ++end;
        lines.append(contents.mid(start, end - start));
        // Steps over the LF of a CR LF, which would otherwise count as an empty second line.
        if (end < contents.size() && contents[end] == '\r' && end + 1 < contents.size() &&
            contents[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

} // namespace

QString ProjectMainFromMarker(const QByteArray& contents, const QString& folder) {
    QString main;
    for (const QByteArray& line : firstTwoLines(contents)) {
        // The upper-case copy serves this test alone; the value is cut from the original line and
        // keeps its letter case.
        if (!line.toUpper().contains("PROJECTMAIN"))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QString value = TrimBlanks(QString::fromUtf8(line.mid(equals + 1)));
        main = ExpandFileName(value, folder);
    }
    return main;
}
