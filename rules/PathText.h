#pragma once

#include <QString>
#include <QStringList>

// The small text rules every command line and file name of the driver follows.

// Removes blanks and control characters (codes up to 32) at both ends.
QString TrimBlanks(const QString& text);

// A name for a command line: path trimmed, in the system's separators ("\" on
// Windows), wrapped in double quotes when it holds a blank. Quotes already present
// are not looked for, so a quoted path with a blank gets a second pair.
QString QuotePath(const QString& path);

// Expands name to a full path against folder (the current folder when empty).
// An empty name stays empty. Symbolic links are not resolved.
QString ExpandFileName(const QString& name, const QString& folder = QString());

// Replaces the extension after the last "." of the file name part by ext (which
// carries its own dot), or appends ext when the name has none.
QString ChangeFileExt(const QString& path, const QString& ext);

// The extension of the file name part, with its dot; empty when it has none.
QString ExtractFileExt(const QString& path);

// A regular file (not a folder) of that name exists.
bool FileExists(const QString& name);

// The titles of tabs showing files (full paths; an empty one has no title): each file's
// name, and for files that share a name the end of their folders that tells them apart
// ("main.tex — thesis/ch1"), as few folders as it takes.
QStringList TabTitles(const QStringList& files);
