#include "DocumentFiles.h"

#include "CommonDialogs.h"
#include "Document.h"
#include "MessageBoxes.h"
#include "PathText.h"
#include "RecentFiles.h"
#include "SafeWrite.h"
#include "SettledRead.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "TextCodec.h"

#include <QFileInfo>

#include <stdexcept>

DocumentFiles::DocumentFiles(QWidget* parent, TabDocuments& documents)
    : parent_(parent), documents_(documents) {}

const QString& DocumentFiles::FileFilter() {
    static const QString filter =
        QStringLiteral("TeX files (*.TeX *.tex);;Log files (*.Log *.log);;Style files (*.sty);;"
                       "class files (*.cls);;All files (*)");
    return filter;
}

bool DocumentFiles::SaveWithDialog(Document& document, bool utf8) {
    const QString current = document.FileName();
    // A tab named for a file that does not exist yet proposes that name too.
    const QString initial =
        FileExists(current) ||
                (document.HasFileName() && QFileInfo(QFileInfo(current).absolutePath()).isDir())
            ? current
            : QString();
    const QString name = CommonDialogs::GetSaveFileName(
        parent_, QStringLiteral("Save file"), FileFilter(), QStringLiteral("tex"), initial);
    if (name.isEmpty() || !maySaveOver(document, name))
        return false;

    QByteArray bytes;
    if (utf8) {
        bytes = TextCodec::EncodeUtf8WithMark(document.SavedText());
    } else {
        int unrepresentable = 0;
        bytes = TextCodec::EncodeCp949(document.SavedText(), &unrepresentable);
        if (!mayLoseCharacters(unrepresentable))
            return false;
    }
    if (!write(document, name, bytes))
        return false;
    document.SetEncoding(utf8 ? QStringLiteral("UTF-8") : QStringLiteral("CP949"), utf8);
    return true;
}

bool DocumentFiles::SaveInItsEncoding(Document& document) {
    const QString name = document.FileName();
    if (!maySaveOver(document, name))
        return false;
    int unrepresentable = 0;
    const QByteArray bytes = document.OwnBytes(&unrepresentable);
    return mayLoseCharacters(unrepresentable) && write(document, name, bytes);
}

bool DocumentFiles::mayLoseCharacters(int unrepresentable) const {
    return unrepresentable == 0 ||
           CommonDialogs::AskProceed(
               parent_, QStringLiteral("%1 character(s) cannot be written in EUC-KR and would "
                                       "be saved as \"?\". Save anyway?")
                            .arg(unrepresentable));
}

bool DocumentFiles::maySaveOver(Document& document, const QString& name) const {
    if (name != document.FileName() || !document.ChangedOnDiskSinceRead())
        return true;
    return CommonDialogs::AskProceed(
        parent_, name + QStringLiteral(" was changed by another program since it was read.\r\n"
                                       "Save over it? The other program's changes are lost."));
}

bool DocumentFiles::write(Document& document, const QString& name, const QByteArray& bytes) {
    const QString previous = document.FileName();
    // Saved under its new name: a crash while writing is recovered as that file's text.
    documents_.Name(document, name);
    const SaveResult saved = SaveFile(name, bytes);
    if (!saved.saved) {
        // The second line is the system's reason (no space left, permission denied...).
        MessageBoxes::Error(QStringLiteral("Cannot save ") + name + QStringLiteral(".\r\n") +
                            saved.error);
        // The tab keeps the name it had: its text still belongs to that file, and a
        // recovery of it after a crash must say so.
        document.SetModified(true);
        documents_.Name(document, previous);
        return false;
    }
    document.SetModified(false);
    documents_.Name(document, name);
    document.SetDiskStamp(saved.stamp, bytes);
    if (recent_)
        recent_->Add(name);
    if (!saved.warning.isEmpty())
        MessageBoxes::Warning(name + QStringLiteral(" was saved.\r\n") + saved.warning);
    return true;
}

void DocumentFiles::Read(Document& document, const QString& file, bool eucKr, int settleMs) {
    // The file is read and decoded before the document takes its name: a file that
    // cannot be read leaves the name and text as they were, so the next save does not
    // write that text over the file.
    const SettledRead read = ReadFileSettled(file, settleMs);
    if (!read.ok)
        throw std::runtime_error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(file, read.error).toStdString());
    TextCodec::Decoded decoded;
    try {
        decoded = TextCodec::Load(read.bytes, eucKr);
    } catch (const std::exception& e) {
        throw std::runtime_error(
            (file + QStringLiteral(":\r\n") + QString::fromUtf8(e.what())).toStdString());
    }
    documents_.Name(document, file);
    document.Load(decoded);
    document.SetDiskStamp(read.stamp, read.bytes);
    if (recent_)
        recent_->Add(file);
    // Any unsaved text was saved or given up when asked: the document now holds the file.
    document.SetModified(false);
    if (!decoded.lossless)
        MessageBoxes::Warning(
            file +
            QStringLiteral(" holds bytes that are not valid in its encoding. They are shown "
                           "as \uFFFD, and saving the file will replace them.") +
            (decoded.firstBadLine > 0
                 ? QStringLiteral("\r\nThe first stands on line %1.").arg(decoded.firstBadLine)
                 : QString()));
}

void DocumentFiles::TakeName(Document& document, const QString& file) {
    // The text and its modified state stay; there is no file yet, so nothing on disk
    // can have changed behind it, and the first save creates the file.
    documents_.Name(document, file);
    document.SetDiskStamp(FileStamp{}, {});
}

bool DocumentFiles::MaySaveFirst(Document& document) {
    if (!document.Modified())
        return true;
    const QString name = document.FileName();
    const QString shown = name.isEmpty() ? QStringLiteral("This text") : QFileInfo(name).fileName();
    switch (CommonDialogs::AskSaveChanges(
        parent_, shown + QStringLiteral(" has unsaved changes. Save them?"))) {
    case CommonDialogs::SaveAnswer::Save:
        return SaveWithDialog(document, true);
    case CommonDialogs::SaveAnswer::Discard:
        return true;
    case CommonDialogs::SaveAnswer::Cancel:
        return false;
    }
    return false;
}

void DocumentFiles::CheckOnDisk(Document& document) {
    if (checkingDisk_)
        return;
    const Document::DiskChange change = document.CheckDisk();
    if (change == Document::DiskChange::None)
        return;
    // A box below opens a nested loop, where activation comes again.
    checkingDisk_ = true;
    const QString name = document.FileName();
    if (change == Document::DiskChange::Gone) {
        document.KeepTextOverDisk();
        // The editor now holds the only copy: closing asks before it is dropped.
        document.SetModified(true);
        MessageBoxes::Warning(name + QStringLiteral(" was deleted or moved by another program. "
                                                    "The text stays in the editor."));
    } else if (!document.Modified() ||
               CommonDialogs::AskProceed(
                   parent_, name + QStringLiteral(" was changed by another program.\r\nReload it? "
                                                  "OK reloads it (your unsaved changes are lost); "
                                                  "Cancel keeps the text in the editor."))) {
        // Reloaded, the caret stays on its line.
        TSynEdit* editor = document.Editor();
        const int line = editor->CaretY();
        document.SetModified(false);
        // Another program may still be writing it: read once it has been still a moment.
        MessageBoxes::Guarded(
            [&] { Read(document, name, document.Encoding() == u"CP949", ReloadSettleMs); });
        editor->SetCaretY(qMin(line, editor->LineCount()));
    } else {
        document.KeepTextOverDisk();
    }
    checkingDisk_ = false;
}
