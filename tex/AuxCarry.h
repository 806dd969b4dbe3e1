#pragma once

#include "FileStamp.h"

#include <QHash>
#include <QString>
#include <QStringList>

class PrivateFolder;

// Carries what the last real build left for the next run to read back (the .aux files
// of the main file and of every \include'd chapter, the bibliography, the contents and
// lists, hyperref's bookmarks, an index) into the folder of another job of the same
// document, so that the other job's first run numbers pages, references and citations
// as the real build did. Files named after the real job take the other job's name;
// the chapters' keep theirs. A file is copied again only when the real build changed it.
//
// The project's folder is not the program's: every file is read as a bounded regular
// file (a FIFO, a device or a link to one is skipped with a note, never waited on) and
// written into the private folder without following links. Not on the window's thread.
class AuxCarry {
public:
    AuxCarry(const QString& mainFile, const QString& jobName);

    // Copies into folder what changed since the last call; returns how many files were
    // copied. notes gets a line for each file that was skipped.
    int Refresh(const PrivateFolder& folder, QStringList& notes);

    // The real build's files that are carried, as names relative to the main file's
    // folder: those its recorder file (.fls) shows written and read back, else the
    // usual ones by name.
    QStringList Candidates(QStringList& notes) const;

    // The extensions of the files a run reads back that are named after its job.
    static const QStringList& JobExtensions();

    // The folder's name for a file of the real build (relative to the main file's folder).
    QString TargetOf(const QString& relative) const;

    // The largest file carried or read.
    static constexpr qint64 MaxBytes = 32 * 1024 * 1024;

private:
    QString mainFolder_, baseName_, jobName_;
    QHash<QString, FileStamp> carried_; // real file → its stamp when copied
};
