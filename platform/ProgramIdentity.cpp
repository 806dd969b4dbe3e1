/*
 * Works out names and the mode test from a path's text alone; case is changed for ASCII letters
 * only, so the result never depends on the locale.
 */
#include "ProgramIdentity.h"

#include <QDir>
#include <QFileInfo>

namespace ProgramIdentity {

QString AsciiUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

QString AsciiLower(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

bool PathContains(const QString& path, const QString& upperWord) {
    // An empty path stays empty, as expanding it would give the current folder, whose name might
    // contain the word.
    const QString full =
        path.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(path));
    return AsciiUpper(full).contains(upperWord);
}

QString DefaultApplicationTitle(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    // "/opt/PELRAVOLT.x.bin" gives "PELRAVOLT", then "Pelravolt"; a name that starts with a dot
    // gives an empty title.
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + AsciiLower(name.mid(1));
    return name;
}

QString LockName(const QString& title) {
    return AsciiLower(title);
}

} // namespace ProgramIdentity
