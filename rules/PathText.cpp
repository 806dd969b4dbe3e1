#include "PathText.h"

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
    if (name.isEmpty())
        return {};
    const QDir base = folder.isEmpty() ? QDir::current() : QDir(folder);
    return QDir::cleanPath(base.absoluteFilePath(name));
}

namespace {

// Index of the extension's dot, or -1.
qsizetype extensionDot(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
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
