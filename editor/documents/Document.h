#pragma once

#include "FileStamp.h"
#include "TextCodec.h"

#include <QObject>
#include <QString>

#include <optional>

class TSynEdit;

// One tab's document: the text its editor holds and everything the window knows of
// it — the file it belongs to, how that file is encoded and broken into lines, what
// the file looked like on disk when the tab last read or wrote it, and whether the
// text has unsaved changes. Lives as long as its editor (it is the editor's child).
//
// Every edit, however it reaches the text (typing, a paste, Replace All, undo, a
// command), ends in one TextChanged signal per turn of the event loop.
class Document : public QObject {
    Q_OBJECT
public:
    explicit Document(TSynEdit* editor);

    TSynEdit* Editor() const { return editor_; }
    // A number no other document of this process had.
    quint64 Id() const { return id_; }

    // --- The file. A tab is named once it was given a name, an empty one included
    // (the first tab of the viewer is not until a file is opened).
    bool Named() const { return named_; }
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& name);
    // The main file of the document's project: the file its main-project marker (in
    // its first two lines, unsaved text included) names when that exists, else its own
    // file; empty for a tab without one.
    QString ProjectMainFile() const;
    // Whether the tab has a file's full name (the file need not exist yet): it can be
    // written without asking for one.
    bool HasFileName() const;
    // Whether this is the tab of file (a non-empty full path).
    bool IsFile(const QString& name) const { return !name.isEmpty() && fileName_ == name; }

    // --- The text's form on disk.
    const QString& Encoding() const { return encoding_; }
    // Whether the file began with a byte-order mark.
    bool Mark() const { return mark_; }
    TextCodec::LineBreak LineBreak() const { return lineBreak_; }
    // The file was written in another form (Save (UTF-8) or Save (EUC-KR)).
    void SetEncoding(const QString& encoding, bool mark);
    // SavedText in the file's own encoding, with its mark when it had one; characters
    // code page 949 cannot hold are counted in unrepresentable.
    QByteArray OwnBytes(int* unrepresentable = nullptr) const;
    // Replaces the text with a decoded file (undo cleared, caret on 1:1); the
    // modified mark stays as it was.
    void Load(const TextCodec::Decoded& decoded);
    // Empties text and history.
    void Clear();
    // The text as it is saved: lines joined by the file's kind of line break, blanks
    // at line ends trimmed.
    QString SavedText() const;

    bool Modified() const;
    void SetModified(bool modified);

    // --- The file on disk as this document last read or wrote it (never a state
    // taken afterwards), and a later state the user chose to keep the text over.
    // A change of the file's metadata alone (times, mode, links, attributes) is no
    // change: when the stamp differs but the bytes are the ones read or written (or
    // kept over), the stamp is taken over without a word.
    enum class DiskChange { None, Changed, Gone };
    // The file's stamp and the bytes it held then.
    void SetDiskStamp(const FileStamp& stamp, const QByteArray& bytes);
    const FileStamp& DiskStamp() const { return diskStamp_; }
    // How the file differs now; a change once kept by the user counts as none until
    // the file changes again.
    DiskChange CheckDisk();
    // Whether the file differs from what was read or written, whatever the user said.
    bool ChangedOnDiskSinceRead();
    void KeepTextOverDisk();

    // --- Edits. Count goes up with every change of the text; LastChangeMs is the
    // moment of the last one on a monotonic clock (ChangeClockMs).
    quint64 ChangeCount() const { return changes_; }
    qint64 LastChangeMs() const { return lastChangeMs_; }
    static qint64 ChangeClockMs();

    // The change count of the text last kept for recovery, or none kept.
    std::optional<quint64> RecoveryKept() const { return recoveryKept_; }
    void SetRecoveryKept(std::optional<quint64> change) { recoveryKept_ = change; }

signals:
    // The text changed; sent once after a burst of edits (one per event-loop turn).
    void TextChanged(Document* document);
    void FileNameChanged(Document* document);
    // The document read or wrote its file (DiskStamp is new).
    void DiskStampChanged(Document* document);

private:
    void noteChange();

    TSynEdit* editor_;
    quint64 id_;
    bool named_ = false;
    QString fileName_;
    QString encoding_ = QStringLiteral("UTF-8");
    bool mark_ = true; // a new text is saved as UTF-8 with its mark
    TextCodec::LineBreak lineBreak_ = TextCodec::LineBreak::CrLf;
    // Whether the file, whose stamp is now, still holds the bytes of digest; if so
    // stamp becomes its stamp.
    bool sameBytes(const FileStamp& now, const QByteArray& digest, FileStamp& stamp) const;

    FileStamp diskStamp_;
    QByteArray diskDigest_;
    FileStamp kept_;
    QByteArray keptDigest_;
    quint64 changes_ = 0;
    qint64 lastChangeMs_ = 0;
    bool changePending_ = false;
    std::optional<quint64> recoveryKept_;
};
