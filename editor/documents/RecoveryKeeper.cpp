#include "RecoveryKeeper.h"

#include "Document.h"
#include "TSynEdit.h"
#include "TabDocuments.h"

#include <QTimer>

#include <cstring>

RecoveryKeeper::RecoveryKeeper(TabDocuments& documents, QObject* parent, const QString& folder)
    : QObject(parent), documents_(&documents), store_(std::make_unique<RecoveryStore>(folder)),
      pause_(new QTimer(this)) {
    connect(&documents, &TabDocuments::Closed, this, [this](quint64 id) { store_->Remove(id); });
    // A change removes what a save made needless at once, and writes what is due once
    // typing has paused.
    pause_->setSingleShot(true);
    pause_->setTimerType(Qt::PreciseTimer);
    connect(pause_, &QTimer::timeout, this, &RecoveryKeeper::Tick);
    const auto changed = [this] {
        pause_->stop();
        Tick();
    };
    connect(&documents, &TabDocuments::TextChanged, this, changed);
    connect(&documents, &TabDocuments::DiskStampChanged, this, changed);
}

void RecoveryKeeper::SetPauseMs(int ms) {
    pauseMs_ = ms;
}

RecoveryKeeper::~RecoveryKeeper() {
    if (documents_)
        for (const Document* document : documents_->All())
            store_->Remove(document->Id());
    store_->Flush();
}

RecoveryRecord RecoveryKeeper::snapshot(Document* document) {
    TSynEdit* editor = document->Editor();
    RecoveryRecord record;
    record.fileName = document->FileName();
    record.encoding = document->Encoding();
    record.mark = document->Mark();
    record.lineBreak = document->LineBreak();
    record.caretLine = editor->CaretY();
    record.caretColumn = editor->CaretX();
    record.time = QDateTime::currentDateTime();
    // The editor's own UTF-8 buffer, copied once; nothing is converted here. It is
    // copied in its two halves, before and after Scintilla's gap: asking for the text
    // in one piece would move the gap to the end, and the next key typed where the
    // gap was would move it back, 20 MB of memory, while the user waits.
    const auto length = qsizetype(editor->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    const auto gap = qsizetype(editor->SendScintilla(QsciScintilla::SCI_GETGAPPOSITION));
    const auto piece = [editor](qsizetype from, qsizetype count) {
        return reinterpret_cast<const char*>(
            editor->SendScintilla(QsciScintilla::SCI_GETRANGEPOINTER, long(from), long(count)));
    };
    // The buffer of the last write is used again once the writer let go of it: its
    // memory is already mapped, which halves the copy's cost for a large text.
    if (!spare_.isDetached())
        spare_ = QByteArray();
    spare_.resize(length);
    if (gap > 0)
        std::memcpy(spare_.data(), piece(0, gap), size_t(gap));
    if (length > gap)
        std::memcpy(spare_.data() + gap, piece(gap, length - gap), size_t(length - gap));
    record.text = spare_;
    return record;
}

void RecoveryKeeper::Tick() {
    if (!documents_)
        return;
    const qint64 now = Document::ChangeClockMs();
    for (Document* document : documents_->All()) {
        const std::optional<quint64> kept = document->RecoveryKept();
        if (!document->Modified()) {
            // Saved, given up or read anew: nothing to keep.
            if (kept) {
                store_->Remove(document->Id());
                document->SetRecoveryKept(std::nullopt);
            }
            continue;
        }
        if (kept == document->ChangeCount())
            continue;
        const qint64 paused = now - document->LastChangeMs();
        if (paused >= pauseMs_) {
            document->SetRecoveryKept(document->ChangeCount());
            store_->Write(document->Id(), snapshot(document));
        } else if (!pause_->isActive() || pause_->remainingTime() > pauseMs_ - paused) {
            // Typing paused for less than the pause yet: looked at again when it has.
            pause_->start(int(pauseMs_ - paused));
        }
    }
}

void RecoveryKeeper::WriteNow(Document* document) {
    document->SetRecoveryKept(document->ChangeCount());
    store_->Write(document->Id(), snapshot(document));
    store_->Flush();
}
