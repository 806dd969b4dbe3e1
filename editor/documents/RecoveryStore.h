#pragma once

#include "TextCodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class FileLock;
class QThreadPool;

// The unsaved text of tabs, kept on disk so that a crash, a kill or a power cut costs
// no line. Each running window keeps its own files in the user's state folder
// ($XDG_STATE_HOME/Ravolt/recovery, default ~/.local/state/Ravolt/recovery, 0700), named
// after a random id of its own ("<id>-<tab>.recovery"), and holds a lock "<id>.lock"
// there for its life: files whose lock nobody holds belong to a process that is gone,
// and are offered at the next start. Files are written whole and renamed into place, on a
// thread of their own, so typing never waits for the disk.
struct RecoveryRecord {
    QString fileName;  // the tab's file, empty for an unnamed tab
    QString encoding;  // as TextCodec::Decoded::encoding
    bool mark = false; // the file began with a byte-order mark
    TextCodec::LineBreak lineBreak = TextCodec::LineBreak::CrLf;
    int caretLine = 1;
    int caretColumn = 0;
    QDateTime time;
    QByteArray text; // UTF-8, lines joined by "\n"
    QString path;    // the recovery file it came from
};

class RecoveryStore {
public:
    // Takes this process's lock in folder (made when missing).
    explicit RecoveryStore(const QString& folder = DefaultFolder(nullptr));
    // Waits for the writes under way; the files stay (a clean exit removes them first).
    ~RecoveryStore();

    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // The user's private recovery folder; empty, with the reason in error, when it
    // cannot be had (refused: not the user's alone).
    static QString DefaultFolder(QString* error = nullptr);
    const QString& Folder() const { return folder_; }

    // The file for a tab of this process.
    QString PathFor(quint64 tab) const;

    // Writes (off this thread) or removes a tab's file; writes and removals of one
    // store happen in the order asked.
    void Write(quint64 tab, const RecoveryRecord& record);
    void Remove(quint64 tab);
    // Removes a file now (a record already dealt with).
    static void RemoveFile(const QString& path);
    // Waits until every write and removal asked for has been done.
    void Flush();

    // The records left by processes that are gone, taken over by this process (so no
    // other start offers them too), oldest first.
    QList<RecoveryRecord> ClaimOrphans();

    static QByteArray Encode(const RecoveryRecord& record);
    static std::optional<RecoveryRecord> Decode(const QByteArray& bytes);

private:
    QString folder_;
    QString id_;
    std::unique_ptr<FileLock> lock_;
    std::unique_ptr<QThreadPool> writer_;
};
