#pragma once

#include <QObject>

class Document;
class QFileSystemWatcher;
class TabDocuments;

// Tells when another program changed a tab's file (a co-author's sync, a "git pull").
// The platform's file watching reports changes as they happen; since watches can be
// lost (a file replaced by a rename drops its watch), each document also compares
// its file's stamp whenever the window asks (Document::CheckDisk).
class DiskWatch : public QObject {
    Q_OBJECT
public:
    explicit DiskWatch(TabDocuments& documents, QObject* parent);

signals:
    // The platform reported a change of the document's file.
    void ChangedOnDisk(Document* document);

private:
    void watch(const Document* document);

    TabDocuments& documents_;
    QFileSystemWatcher* watcher_;
};
