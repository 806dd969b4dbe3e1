/*
 * Joins an editor's text to the file it belongs to. Edits pass from Scintilla's notification to a
 * counter, a clock reading and one queued signal; text read or saved passes through the codec with
 * the encoding, mark and line break held here. Disk checks compare the file with two remembered
 * states, the one last read or written and the one the user kept the text over, first by stamp,
 * then by SHA-256 digest. SetDiskStamp sets both states, so it belongs after each read or write.
 */
#include "Document.h"

#include "ProjectMarker.h"
#include "SettledRead.h"
#include "TSynEdit.h"

#include <QCryptographicHash>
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

void Document::noteChange() {
    ++changes_;
    lastChangeMs_ = ChangeClockMs();
    if (changePending_)
        return;
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal goes out, so an edit made by a slot of TextChanged queues
            // a signal of its own.
            changePending_ = false;
            emit TextChanged(this);
        },
        Qt::QueuedConnection);
}

qint64 Document::ChangeClockMs() {
    // Started by the first call, so its values can only be compared within this process.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

bool Document::HasFileName() const {
    return named_ && QFileInfo(fileName_).isAbsolute();
}

void Document::SetFileName(const QString& name) {
    // The first naming counts as a change even when the name is empty, because named_ is still
    // false then.
    const bool changed = !named_ || name != fileName_;
    named_ = true;
    fileName_ = name;
    if (changed)
        emit FileNameChanged(this);
}

QString Document::ProjectMainFile() const {
    if (fileName_.isEmpty())
        return {};
    const QString marked =
        ProjectMainFromMarker((editor_->LineText(0) + u'\n' + editor_->LineText(1)).toUtf8(),
                              QFileInfo(fileName_).absolutePath());
    return !marked.isEmpty() && QFileInfo(marked).isFile() ? marked : fileName_;
}

void Document::Load(const TextCodec::Decoded& decoded) {
    lineBreak_ = decoded.lineBreak;
    encoding_ = decoded.encoding;
    mark_ = decoded.mark;
    editor_->LoadText(decoded.text);
}

void Document::SetEncoding(const QString& encoding, bool mark) {
    encoding_ = encoding;
    mark_ = mark;
}

QByteArray Document::OwnBytes(int* unrepresentable) const {
    TextCodec::Exact exact;
    exact.text = SavedText();
    exact.encoding = encoding_;
    exact.mark = mark_;
    return TextCodec::EncodeExact(exact, unrepresentable);
}

void Document::Clear() {
    editor_->ClearAll();
    lineBreak_ = TextCodec::LineBreak::CrLf;
    encoding_ = QStringLiteral("UTF-8");
    mark_ = true;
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

namespace {

QByteArray digestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

void Document::SetDiskStamp(const FileStamp& stamp, const QByteArray& bytes) {
    diskStamp_ = stamp;
    diskDigest_ = digestOf(bytes);
    // The kept state starts equal to the read one, which forgets an earlier choice to keep the
    // text.
    kept_ = stamp;
    keptDigest_ = diskDigest_;
    emit DiskStampChanged(this);
}

bool Document::sameBytes(const FileStamp& now, const QByteArray& digest, FileStamp& stamp) const {
    // A different size settles it without reading: 500 bytes stamped and 512 now cannot be the
    // same content. An empty digest means the bytes were never known; an empty file still has a
    // digest.
    if (!now.exists || now.size != stamp.size || digest.isEmpty())
        return false;
    const SettledRead read = ReadFileSettled(fileName_, 0, now.size);
    if (!read.ok || digestOf(read.bytes) != digest)
        return false;
    // The stamp comes from this read, not from now, so it belongs to the very bytes that were
    // hashed.
    stamp = read.stamp;
    return true;
}

Document::DiskChange Document::CheckDisk() {
    if (fileName_.isEmpty() || !diskStamp_.exists)
        return DiskChange::None;
    const FileStamp now = FileStamp::Of(fileName_);
    if (now == diskStamp_ || now == kept_)
        return DiskChange::None;
    if (sameBytes(now, diskDigest_, diskStamp_)) {
        // With equal digests both states describe the same content, so the kept stamp moves along;
        // otherwise it still stands for a different content.
        if (keptDigest_ == diskDigest_)
            kept_ = diskStamp_;
        return DiskChange::None;
    }
    if (sameBytes(now, keptDigest_, kept_))
        return DiskChange::None;
    return now.exists ? DiskChange::Changed : DiskChange::Gone;
}

bool Document::ChangedOnDiskSinceRead() {
    if (fileName_.isEmpty() || !diskStamp_.exists)
        return false;
    const FileStamp now = FileStamp::Of(fileName_);
    // The kept state is left out here: after the user kept the text over a change, a save still
    // learns that the file differs. A missing file counts as no difference.
    return now.exists && now != diskStamp_ && !sameBytes(now, diskDigest_, diskStamp_);
}

void Document::KeepTextOverDisk() {
    const SettledRead read = ReadFileSettled(fileName_);
    // When the read fails, the stamp alone is remembered; the empty digest then keeps sameBytes
    // from matching any content.
    kept_ = read.ok ? read.stamp : FileStamp::Of(fileName_);
    keptDigest_ = read.ok ? digestOf(read.bytes) : QByteArray();
}
