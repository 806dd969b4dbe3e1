/*
 * Trims, quotes and expands file names, finds and swaps extensions, and builds tab titles, with no
 * state kept between calls. QuotePath starts from TrimBlanks, and both extension functions rest on
 * extensionDot, so they agree on where an extension begins. TabTitles works in two passes: the
 * first splits each path into name and folders, the second compares the names and adds folders
 * where they clash.
 */
#include "PathText.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

QString QuotePath(const QString& path) {
    // The system's own separators: a program of its own reads names that way.
    const QString trimmed = QDir::toNativeSeparators(TrimBlanks(path));
    // Every character the command-line splitter splits at, not only the blank.
    if (trimmed.contains(u' ') || trimmed.contains(u'\t'))
        return u'"' + trimmed + u'"';
    return trimmed;
}

QString ExpandFileName(const QString& name, const QString& folder) {
    // Without this an empty name would expand to the folder itself.
    if (name.isEmpty())
        return {};
    const QDir base = folder.isEmpty() ? QDir::current() : QDir(folder);
    // An absolute name ignores base; "../a.tex" against "/d/ch" becomes "/d/a.tex".
    return QDir::cleanPath(base.absoluteFilePath(name));
}

namespace {

// Index of the extension's dot, or -1.
qsizetype extensionDot(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot in a folder name must not count: in "/a.b/c" the dot is at 2 and the last slash at 4,
    // so the result is -1.
    return dot > path.lastIndexOf(u'/') ? dot : -1;
}

} // namespace

QString ExtractFileExt(const QString& path) {
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString ChangeFileExt(const QString& path, const QString& ext) {
    const qsizetype dot = extensionDot(path);
    return (dot < 0 ? path : path.left(dot)) + ext;
}

bool FileExists(const QString& name) {
    if (name.isEmpty())
        return false;
    return QFileInfo(name).isFile();
}

QStringList TabTitles(const QStringList& files) {
    QStringList titles;
    QList<QStringList> folders; // each file's folders, innermost first
    for (const QString& file : files) {
        const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(file));
        QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
        // takeLast also removes the name, which leaves just the folders in parts.
        titles << (file.isEmpty() || parts.isEmpty() ? QString() : parts.takeLast());
        std::reverse(parts.begin(), parts.end());
        folders << parts;
    }
    // The loop rewrites titles, so names are compared in this untouched copy.
    const QStringList names = titles;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (names[i].isEmpty())
            continue;
        QList<qsizetype> same;
        // The same path listed twice is no rival, since no number of folders could tell it from
        // itself.
        for (qsizetype j = 0; j < files.size(); ++j)
            if (names[j].compare(names[i], Qt::CaseInsensitive) == 0 &&
                QDir::cleanPath(files[j]) != QDir::cleanPath(files[i]))
                same << j;
        if (same.isEmpty())
            continue;
        // The fewest folders from the file's end that no other file of that name has.
        const auto tail = [&](qsizetype file, qsizetype count) {
            QStringList part = folders[file].mid(0, count);
            std::reverse(part.begin(), part.end());
            return part.join(u'/');
        };
        // For a/src/main.tex and b/src/main.tex one folder gives "src" twice, so count goes to 2
        // and the title ends in "a/src". The full folder count needs no test, as nothing longer is
        // left.
        qsizetype count = 1;
        for (; count < folders[i].size(); ++count) {
            bool apart = true;
            for (const qsizetype j : same)
                apart = apart && tail(j, count).compare(tail(i, count), Qt::CaseInsensitive) != 0;
            if (apart)
                break;
        }
        titles[i] = names[i] + QStringLiteral(" — ") + tail(i, count);
    }
    return titles;
}
