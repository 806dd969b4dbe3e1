#pragma once

#include "RecoveryStore.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class TSynEdit;

// Keeps the unsaved text of the watched editors in the recovery store: within about
// two seconds after typing pauses, a tab holding unsaved text has its text on disk;
// once it is saved, given up or closed, its file goes. Copying the text out of the
// editor is a copy of its buffer; encoding and writing happen off the window's thread.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    using FileNameOf = std::function<QString(TSynEdit*)>;
    RecoveryKeeper(FileNameOf fileNameOf, QObject* parent,
                   const QString& folder = RecoveryStore::DefaultFolder());
    // A clean end: the files of this process go.
    ~RecoveryKeeper() override;

    void Watch(TSynEdit* editor);
    // Something may have changed the editor's text.
    void NoteEdit(TSynEdit* editor);
    // Writes or removes what is due; called often (the window's timer).
    void Tick();
    // Writes the editor's text now and waits until it is on disk.
    void WriteNow(TSynEdit* editor);

    RecoveryStore& Store() { return *store_; }
    static constexpr int PauseMs = 2000;
    // For measurements: how long typing must pause before the text is written.
    void SetPauseMs(int ms) { pauseMs_ = ms; }

signals:
    // The editor's text may have changed (a key, input-method text, a drop, a command).
    void EditNoticed(TSynEdit* editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct State {
        quint64 id = 0;
        bool dirty = false;
        bool written = false;
        qint64 lastEdit = 0;
        qint64 length = -1;
    };
    RecoveryRecord snapshot(TSynEdit* editor);

    FileNameOf fileNameOf_;
    std::unique_ptr<RecoveryStore> store_;
    QHash<TSynEdit*, State> states_;
    QElapsedTimer clock_;
    quint64 nextId_ = 1;
    int pauseMs_ = PauseMs;
    QByteArray spare_;
};
