/*
 * Ties the platform's file watcher to the open documents: a document's new disk stamp puts its
 * file under watch, and a reported path is matched against the names of all documents.
 */
#include "DiskWatch.h"

#include "Document.h"
#include "TabDocuments.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

DiskWatch::DiskWatch(TabDocuments& documents, QObject* parent)
    : QObject(parent), documents_(documents), watcher_(new QFileSystemWatcher(this)) {
    connect(&documents, &TabDocuments::DiskStampChanged, this, &DiskWatch::watch);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& file) {
        for (Document* document : documents_.All())
            if (document->IsFile(file))
                emit ChangedOnDisk(document);
        // A file replaced by a rename loses its watch: watch the new one.
        if (QFileInfo::exists(file) && !watcher_->files().contains(file))
            watcher_->addPath(file);
    });
}

void DiskWatch::watch(const Document* document) {
    const QString& file = document->FileName();
    // A file already watched is not added again, so repeated saves leave one watch.
    if (!file.isEmpty() && document->DiskStamp().exists && !watcher_->files().contains(file))
        watcher_->addPath(file);
}
