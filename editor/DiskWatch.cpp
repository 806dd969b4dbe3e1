/*
 * Judges each editor's file by two stamps: the state last read or written, and the state the user
 * last kept the text over. Track sets both alike and Acknowledge moves only the second, so Check
 * goes quiet about a kept state while ChangedSinceRead still reports it. The watcher's signals are
 * passed on and alter no stamp.
 */
#include "DiskWatch.h"

#include "TSynEdit.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

DiskWatch::DiskWatch(QObject* parent) : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& file) {
        for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
            if (it->file == file)
                emit ChangedOnDisk(it.key());
        // A file replaced by a rename loses its watch: watch the new one.
        if (QFileInfo::exists(file) && !watcher_->files().contains(file))
            watcher_->addPath(file);
    });
}

void DiskWatch::Track(TSynEdit* editor, const QString& file, const FileStamp& stamp) {
    // Tracking an editor again replaces its entry; connecting only the first time keeps one
    // clean-up per editor.
    if (!entries_.contains(editor))
        connect(editor, &QObject::destroyed, this, [this, editor] { entries_.remove(editor); });
    Entry entry;
    entry.file = file;
    entry.read = stamp;
    entry.acknowledged = entry.read;
    entries_.insert(editor, entry);
    if (!file.isEmpty() && entry.read.exists && !watcher_->files().contains(file))
        watcher_->addPath(file);
}

DiskWatch::Change DiskWatch::Check(TSynEdit* editor) const {
    const auto it = entries_.constFind(editor);
    if (it == entries_.cend() || it->file.isEmpty() || !it->read.exists)
        return Change::None;
    const FileStamp now = FileStamp::Of(it->file);
    // Read at A and kept over B: finding A or B gives None, a later C gives Changed.
    if (now == it->read || now == it->acknowledged)
        return Change::None;
    return now.exists ? Change::Changed : Change::Gone;
}

bool DiskWatch::ChangedSinceRead(TSynEdit* editor) const {
    const auto it = entries_.constFind(editor);
    if (it == entries_.cend() || it->file.isEmpty() || !it->read.exists)
        return false;
    const FileStamp now = FileStamp::Of(it->file);
    // A file that is gone gives false here, though Check can report it as Gone.
    return now.exists && !(now == it->read);
}

void DiskWatch::Acknowledge(TSynEdit* editor) {
    const auto it = entries_.find(editor);
    if (it != entries_.end())
        it->acknowledged = FileStamp::Of(it->file);
}
