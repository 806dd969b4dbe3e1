/*
 * Works on LaTeX source as plain text, without running TeX. Included lists the chapters, NameOf
 * finds a file among them, and Only builds a main text from the name that gives.
 */
#include "IncludeOnly.h"

#include <QRegularExpression>

namespace {

// A line's text before its comment, if any.
QString uncommented(const QString& line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        // Skipping two characters at a time makes "\\%" an escaped backslash followed by a real
        // comment.
        if (line[i] == u'\\')
            ++i; // an escaped character, \% among them
        else if (line[i] == u'%')
            return line.left(i);
    }
    return line;
}

} // namespace

namespace IncludeOnly {

QStringList Included(const QString& mainText) {
    // The brace must follow the name, so \includeonly and \includegraphics do not match.
    static const QRegularExpression include(QStringLiteral("\\\\include\\s*\\{([^}]+)\\}"));
    QStringList names;
    for (const QString& line : mainText.split(u'\n')) {
        auto it = include.globalMatch(uncommented(line));
        while (it.hasNext()) {
            QString name = it.next().captured(1).trimmed();
            if (name.endsWith(QStringLiteral(".tex")))
                name.chop(4);
            names << name;
        }
    }
    return names;
}

QString NameOf(const QStringList& included, const QString& relativeFile) {
    QString name = relativeFile;
    if (name.endsWith(QStringLiteral(".tex")))
        name.chop(4);
    for (const QString& one : included) {
        QString plain = one;
        if (plain.startsWith(QStringLiteral("./")))
            plain = plain.mid(2);
        // Returns the name as written, "./ch1" for "ch1.tex", because \includeonly compares names
        // as text.
        if (plain == name)
            return one;
    }
    return {};
}

QString Only(const QString& mainText, const QString& name) {
    for (const QString& line : mainText.split(u'\n'))
        if (uncommented(line).contains(QStringLiteral("\\includeonly")))
            return {};
    const qsizetype begin = mainText.indexOf(QStringLiteral("\\begin{document}"));
    if (begin < 0)
        return {};
    // The inserted line moves \begin{document} and all after it down by one.
    return mainText.left(begin) + QStringLiteral("\\includeonly{") + name +
           QStringLiteral("}\n") + mainText.mid(begin);
}

} // namespace IncludeOnly
