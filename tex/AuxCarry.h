#pragma once

#include "FileStamp.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Carries what the last real build left for the next run to read back (the .aux files
// of the main file and of every \include'd chapter, the bibliography, the contents and
// lists, hyperref's bookmarks, an index) into the folder of another job of the same
// document, so that the other job's first run numbers pages, references and citations
// as the real build did. Files named after the real job take the other job's name;
// the chapters' keep theirs. A file is copied again only when the real build changed it.
class AuxCarry {
public:
    AuxCarry(const QString& mainFile, const QString& folder, const QString& jobName);

    // Copies what changed since the last call; returns how many files were copied.
    int Refresh();

    // The real build's files that are carried, as names relative to the main file's
    // folder: those its recorder file (.fls) shows written and read back, else the
    // usual ones by name.
    QStringList Candidates() const;

    // The extensions of the files a run reads back that are named after its job.
    static const QStringList& JobExtensions();

    // The folder's name for a file of the real build (relative to the main file's folder).
    QString TargetOf(const QString& relative) const;

private:
    QString mainFolder_, baseName_, folder_, jobName_;
    QHash<QString, FileStamp> carried_; // real file → its stamp when copied
};
