#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's contents so that a failure never destroys the old file and the
// file stays what it was: owner, group, mode, extended attributes and ACLs (which
// are extended attributes) are kept, and a symbolic link is followed to its target.
//
// The usual route writes an unnamed file in the same folder (O_TMPFILE), flushes it
// to the disk, names it only at the last moment (a short name, ".pelravolt-XXXXXX")
// and renames it over the old file, then syncs the folder. Where that route cannot
// keep the file's identity (the file has other hard links, the folder cannot take a
// new file, or the file belongs to somebody else), the old contents are first copied
// to a safe place and read back, then the file is rewritten in place; a failure puts
// the old contents back. Stale temporary files of ours beside the file (left by a
// save that was killed) are removed. On failure error tells the system's reason.
bool SafeWrite(const QString& fileName, const QByteArray& bytes, QString* error = nullptr);

// The prefix of the temporary names SafeWrite gives files beside a document.
inline constexpr char SafeWriteTempPrefix[] = ".pelravolt-";
