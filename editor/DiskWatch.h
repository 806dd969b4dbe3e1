#pragma once

#include "FileStamp.h"

#include <QHash>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class TSynEdit;

// What each tab's file looked like on disk when the tab last read or wrote it, so
// that a change by another program (a co-author's sync, a "git pull") is noticed.
// The platform's file watching reports changes as they happen; since watches can be
// lost (a file replaced by a rename drops its watch), the file's stamp (which file,
// its size, its modification and change times) is also compared whenever the window
// asks.
class DiskWatch : public QObject {
    Q_OBJECT
public:
    explicit DiskWatch(QObject* parent);

    // The editor now holds what file held on disk when it had stamp (as read or
    // written by the editor; never a stamp taken afterwards).
    void Track(TSynEdit* editor, const QString& file, const FileStamp& stamp);

    enum class Change { None, Changed, Gone };
    // How the editor's file differs from what the editor last read or wrote; a change
    // once reported and kept by the user counts as none until the file changes again.
    Change Check(TSynEdit* editor) const;
    // Whether the file differs from what the editor last read or wrote, whatever the
    // user said about it since (a save over it asks).
    bool ChangedSinceRead(TSynEdit* editor) const;
    // The user decided to keep the editor's text over the file's present state.
    void Acknowledge(TSynEdit* editor);

signals:
    // The platform reported a change of the editor's file.
    void ChangedOnDisk(TSynEdit* editor);

private:
    struct Entry {
        QString file;
        FileStamp read;         // as read or written by the editor
        FileStamp acknowledged; // a later state the user chose to keep the text over
    };

    QFileSystemWatcher* watcher_;
    QHash<TSynEdit*, Entry> entries_;
};
