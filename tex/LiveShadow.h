#pragma once

#include "AuxCarry.h"
#include "FileStamp.h"
#include "TeXLog.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class PrivateFolder;

// The shadow folder where live runs of one project are built, and what is done in it
// between runs: $XDG_CACHE_HOME/Ravolt/live/<hash of the main file>, private to the
// user (PrivateFolder), emptied at its first use in a session so that only what this
// session wrote is there. It holds the tabs' texts, what the last real build left to
// read back (AuxCarry), and the runs' output; nothing is written anywhere else.
//
// Runs: the whole document as "<base>-live", or one \include'd chapter alone as
// "<base>-livepart"; the last good whole run is kept as "<base>-livefull" and the PDF
// shown is "<base>.pdf". Its calls read and write files: not on the window's thread,
// and one at a time.
class LiveShadow {
public:
    explicit LiveShadow(const QString& mainFile);
    ~LiveShadow();

    // The program's cache folder, and the shadow folder of a main file.
    static QString Root();
    static QString FolderOf(const QString& mainFile);

    QString Folder() const { return folder_; }
    QString MainFile() const { return main_; }
    QString MainFolder() const { return mainFolder_; }
    QString WholeJob() const;
    QString PartJob() const;
    // The main file's text from \begin{document}, for a chapter's run started ahead
    // (relative to the folder).
    QString PartBody() const;
    // Where the PDF shown is, and the kept whole run's PDF.
    QString ShownPdf() const;
    QString KeptPdf() const;

    // What a run is made from: the tabs' texts of files in the project's folder (names
    // relative to it) and the main file's text.
    struct Texts {
        QList<std::pair<QString, QByteArray>> sources;
        QString mainText;
        bool mainInTab = false;
    };
    struct Prepared {
        QString error;     // the folder was refused or cannot be written: no run
        QStringList notes; // files of the project that were skipped
        bool realBuildChanged = false;
        QString mainText;
        // What a whole run typesets: the part read ahead, then the main file's copy,
        // where that part is blank lines (so that its lines keep their numbers in the
        // SyncTeX data, also when a run started ahead read that part before); the main
        // file itself when it has no \begin{document}.
        QString wholeInput;
    };
    // Writes the texts (a copy of a tab closed since goes) and carries the real build's
    // files; a main file in no tab is read from disk.
    Prepared Prepare(const Texts& texts);

    // Where the part of the main file a run reads before the rest ends: after the
    // preamble's last line that loads a class or a package or sets up a font (most of a
    // run's time), its braces closed; -1 when the text has no \begin{document}. A run
    // started ahead reads this much and waits, so an edit of the preamble's lines after
    // it (macros, title, settings) still finds a run ready.
    static qsizetype ReadAheadEnd(const QString& mainText);
    // The name of the main file's copy, and the text it is written with: blanks for the
    // part read ahead, line breaks kept, so that its lines keep their numbers.
    QString MainName() const;
    static QString WithReadAheadBlank(const QString& mainText);

    // The \include name of changedFile when that chapter can run alone against the kept
    // whole run (its main file for that run and its body written, the whole run's files
    // copied to its job); empty when a whole run is needed. why says why not, when it
    // matters.
    QString ChapterAlone(const QString& changedFile, const QString& mainText, QString& why);
    // The chapter run's copy of the chapter, for its SyncTeX records.
    QString CopyOf(const QString& file) const;

    // A run of job ended: its log, read as a bounded regular file.
    TeXLog::Result ReadLog(const QString& job, QStringList& notes) const;
    bool Made(const QString& job) const;

    // A good whole run becomes the kept one and the one shown; pages is its PDF's count.
    bool KeepWhole(int pages, QString& error);
    // The kept whole run is the one KeepWhole kept (same files, unchanged); pagesNow
    // is its PDF's count as read now.
    bool KeptIntact(int pagesNow) const;
    int KeptPages() const { return kept_.pages; }
    // The spliced PDF (written as ShownPdf() + ".part") takes the shown one's place.
    bool ShowSpliced(QString& error);
    // Forgets the kept whole run: the next run is a whole one.
    void DropKept();

    // The largest log or PDF read.
    static constexpr qint64 MaxBytes = 512LL * 1024 * 1024;

private:
    bool open(QString& error);

    QString main_, mainFolder_, base_, folder_;
    std::unique_ptr<PrivateFolder> private_;
    AuxCarry carry_;
    QStringList written_; // sources written, relative to the folder
    QString partSource_;
    struct Kept {
        FileStamp pdf, synctex;
        int pages = 0;
    } kept_;
};
