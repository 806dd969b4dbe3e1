#pragma once

#include "RecoveryStore.h"

#include <QObject>
#include <QPointer>

#include <memory>

class Document;
class QTimer;
class TabDocuments;

// Keeps the unsaved text of the tabs' documents in the recovery store: within about
// two seconds after typing pauses, a tab holding unsaved text has its text on disk;
// once it is saved, given up or closed, its file goes. It follows the documents' change
// signals (text, and the file read or written), with a pause timer of its own. Copying the text out
// of the editor is a copy of its buffer; encoding and writing happen off the window's thread.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    RecoveryKeeper(TabDocuments& documents, QObject* parent,
                   const QString& folder = RecoveryStore::DefaultFolder(nullptr));
    // A clean end: the files of this process go.
    ~RecoveryKeeper() override;

    // Writes or removes what is due (on every change, and once typing paused).
    void Tick();
    // Writes the document's text now and waits until it is on disk.
    void WriteNow(Document* document);

    RecoveryStore& Store() { return *store_; }
    static constexpr int PauseMs = 2000;
    // For measurements: how long typing must pause before the text is written.
    void SetPauseMs(int ms);

private:
    RecoveryRecord snapshot(Document* document);

    QPointer<TabDocuments> documents_;
    std::unique_ptr<RecoveryStore> store_;
    int pauseMs_ = PauseMs;
    QTimer* pause_;
    QByteArray spare_;
};
