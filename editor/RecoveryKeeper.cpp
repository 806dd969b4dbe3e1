#include "RecoveryKeeper.h"

#include "TSynEdit.h"

#include <QEvent>

#include <cstring>

RecoveryKeeper::RecoveryKeeper(FileNameOf fileNameOf, QObject* parent, const QString& folder)
    : QObject(parent), fileNameOf_(std::move(fileNameOf)),
      store_(std::make_unique<RecoveryStore>(folder)) {
    clock_.start();
}

RecoveryKeeper::~RecoveryKeeper() {
    for (auto it = states_.cbegin(); it != states_.cend(); ++it)
        store_->Remove(it->id);
    store_->Flush();
}

void RecoveryKeeper::Watch(TSynEdit* editor) {
    if (states_.contains(editor))
        return;
    states_.insert(editor, State{nextId_++});
    editor->installEventFilter(this);
    connect(editor, &QObject::destroyed, this, [this, editor] {
        const auto it = states_.constFind(editor);
        if (it == states_.cend())
            return;
        store_->Remove(it->id);
        states_.remove(editor);
    });
}

void RecoveryKeeper::NoteEdit(TSynEdit* editor) {
    const auto it = states_.find(editor);
    if (it == states_.end())
        return;
    it->dirty = true;
    it->lastEdit = clock_.elapsed();
    emit EditNoticed(editor);
}

bool RecoveryKeeper::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: // a window shortcut (paste, undo) acting on it
    case QEvent::InputMethod:
    case QEvent::Drop:
        NoteEdit(static_cast<TSynEdit*>(watched));
        break;
    default:
        break;
    }
    return false;
}

RecoveryRecord RecoveryKeeper::snapshot(TSynEdit* editor) {
    RecoveryRecord record;
    record.fileName = fileNameOf_(editor);
    record.encoding = editor->Encoding();
    record.lineBreak = editor->LineBreak();
    record.caretLine = editor->CaretY();
    record.caretColumn = editor->CaretX();
    record.time = QDateTime::currentDateTime();
    // The editor's own UTF-8 buffer, copied once; nothing is converted here.
    const auto length = qsizetype(editor->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    const auto* buffer = reinterpret_cast<const char*>(
        editor->SendScintilla(QsciScintilla::SCI_GETCHARACTERPOINTER));
    // The buffer of the last write is used again once the writer let go of it: its
    // memory is already mapped, which halves the copy's cost for a large text.
    if (!spare_.isDetached())
        spare_ = QByteArray();
    spare_.resize(length);
    std::memcpy(spare_.data(), buffer, size_t(length));
    record.text = spare_;
    return record;
}

void RecoveryKeeper::Tick() {
    const qint64 now = clock_.elapsed();
    for (auto it = states_.begin(); it != states_.end(); ++it) {
        TSynEdit* editor = it.key();
        State& state = it.value();
        // Edits that reach the text another way (Replace All, a menu) show in its length.
        const auto length = qint64(editor->SendScintilla(QsciScintilla::SCI_GETLENGTH));
        if (length != state.length) {
            state.length = length;
            state.dirty = true;
            state.lastEdit = now;
        }
        if (!editor->Modified()) {
            // Saved, given up or read anew: nothing to keep.
            if (state.written) {
                store_->Remove(state.id);
                state.written = false;
            }
            state.dirty = false;
            continue;
        }
        if (state.dirty && now - state.lastEdit >= pauseMs_) {
            state.dirty = false;
            state.written = true;
            store_->Write(state.id, snapshot(editor));
        }
    }
}

void RecoveryKeeper::WriteNow(TSynEdit* editor) {
    const auto it = states_.find(editor);
    if (it == states_.end())
        return;
    it->dirty = false;
    it->written = true;
    store_->Write(it->id, snapshot(editor));
    store_->Flush();
}
