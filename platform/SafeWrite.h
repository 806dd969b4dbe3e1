#pragma once

#include "FileStamp.h"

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
// new file, the file belongs to somebody else or to a group we cannot give a new
// file), the old contents are first copied to the user's state folder and read back
// (KeptCopy.h); then the new text is written from the start of the file, its length
// set last, synced and read back; a failure writes the old text back the same way.
// Either way the file is the old or the new text in full at every moment, or its
// kept copy is (a kill in the middle leaves the copy for the next start to offer).
//
// Temporary files of ours beside the file that no save holds (left by a save that
// was killed) are removed.
struct SaveResult {
    bool saved = false; // the file holds the new text
    QString error;      // when not saved: the system's reason, and what became of the file
    QString warning;    // when saved: what could not be kept or made sure of
    FileStamp stamp;    // the file as the save left it
};
SaveResult SaveFile(const QString& fileName, const QByteArray& bytes);

// SaveFile for callers that only need to know whether the text is there.
bool SafeWrite(const QString& fileName, const QByteArray& bytes, QString* error = nullptr);

// The prefix of the temporary names SafeWrite gives files beside a document.
inline constexpr char SafeWriteTempPrefix[] = ".pelravolt-";
