/*
 * Keeps what belongs to an editor's text beside the text itself: its name, line break, encoding,
 * disk stamps and change count. It is a child of the editor, found again by its object name, and
 * ends with it. Edits arrive through Scintilla's signal and leave as a queued TextChanged, while
 * the disk checks compare the file with the stamps from SetDiskStamp and KeepTextOverDisk.
 */
#include "Document.h"

#include "ProjectMarker.h"
#include "TSynEdit.h"

#include <QFileInfo>

#include <QElapsedTimer>

namespace {

quint64 nextId = 1;

} // namespace

Document::Document(TSynEdit* editor) : QObject(editor), editor_(editor), id_(nextId++) {
    setObjectName(QStringLiteral("document"));
    // Scintilla reports every insertion and deletion, whatever made it, just before it
    // is made; many in one turn of the event loop (a Replace All) make one signal,
    // sent after them.
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char*, int, int, int, int, int, int, int) {
                if (type & (QsciScintillaBase::SC_MOD_BEFOREINSERT |
                            QsciScintillaBase::SC_MOD_BEFOREDELETE))
                    noteChange();
            });
}

Document* Document::Of(const QObject* editor) {
    return editor ? editor->findChild<Document*>(QStringLiteral("document"),
                                                 Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void Document::noteChange() {
    // The count and the time move with each edit, ahead of the signal: 300 insertions in one turn
    // add 300 here but queue one TextChanged.
    ++changes_;
    lastChangeMs_ = ChangeClockMs();
    if (changePending_)
        return;
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the signal, so that an edit made by a listener queues another one.
            changePending_ = false;
            emit TextChanged(this);
        },
        Qt::QueuedConnection);
}

// Milliseconds since the first call, not the time of day: good only for comparing with other
// values of this clock.
qint64 Document::ChangeClockMs() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

void Document::SetFileName(const QString& name) {
    // The first call signals even when the name equals the stored one, as named_ is still false.
    const bool changed = !named_ || name != fileName_;
    named_ = true;
    fileName_ = name;
    if (changed)
        emit FileNameChanged(this);
}

QString Document::ProjectMainFile() const {
    if (fileName_.isEmpty())
        return {};
    // Only the first two lines are searched for a marker. One that names no existing file is
    // passed over, and the document counts as its own main file.
    const QString marked =
        ProjectMainFromMarker((editor_->LineText(0) + u'\n' + editor_->LineText(1)).toUtf8(),
                              QFileInfo(fileName_).absolutePath());
    return !marked.isEmpty() && QFileInfo(marked).isFile() ? marked : fileName_;
}

void Document::Load(const TextCodec::Decoded& decoded) {
    lineBreak_ = decoded.lineBreak;
    encoding_ = decoded.encoding;
    editor_->LoadText(decoded.text);
}

void Document::Clear() {
    editor_->ClearAll();
    lineBreak_ = TextCodec::LineBreak::CrLf;
}

QString Document::SavedText() const {
    return TextCodec::JoinLines(editor_->text(), lineBreak_);
}

bool Document::Modified() const {
    return editor_->Modified();
}

void Document::SetModified(bool modified) {
    editor_->SetModified(modified);
}

void Document::SetDiskStamp(const FileStamp& stamp) {
    diskStamp_ = stamp;
    kept_ = stamp;
    emit DiskStampChanged(this);
}

Document::DiskChange Document::CheckDisk() const {
    if (fileName_.isEmpty() || !diskStamp_.exists)
        return DiskChange::None;
    const FileStamp now = FileStamp::Of(fileName_);
    // With diskStamp_ A and kept_ B, a file at A or B is no change; at C it is Changed.
    if (now == diskStamp_ || now == kept_)
        return DiskChange::None;
    return now.exists ? DiskChange::Changed : DiskChange::Gone;
}

bool Document::ChangedOnDiskSinceRead() const {
    if (fileName_.isEmpty() || !diskStamp_.exists)
        return false;
    const FileStamp now = FileStamp::Of(fileName_);
    return now.exists && now != diskStamp_;
}

void Document::KeepTextOverDisk() {
    // diskStamp_ stays as it was, so ChangedOnDiskSinceRead still reports the difference before a
    // save.
    kept_ = FileStamp::Of(fileName_);
}
