#include "DocumentFiles.h"

#include "CommonDialogs.h"
#include "Document.h"
#include "MessageBoxes.h"
#include "PathText.h"
#include "RecentFiles.h"
#include "SafeWrite.h"
#include "TextCodec.h"

#include <QFileInfo>

DocumentFiles::DocumentFiles(QWidget* parent, std::function<void(Document&, const QString&)> rename)
    : parent_(parent), rename_(std::move(rename)) {}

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
    rename_(document, name);
    const SaveResult saved = SaveFile(name, bytes);
    if (!saved.saved) {
        // The second line is the system's reason (no space left, permission denied...).
        MessageBoxes::Error(QStringLiteral("Cannot save ") + name + QStringLiteral(".\r\n") +
                            saved.error);
        // The tab keeps the name it had: its text still belongs to that file, and a
        // recovery of it after a crash must say so.
        document.SetModified(true);
        rename_(document, previous);
        return false;
    }
    document.SetModified(false);
    rename_(document, name);
    document.SetDiskStamp(saved.stamp, bytes);
    if (recent_)
        recent_->Add(name);
    if (!saved.warning.isEmpty())
        MessageBoxes::Warning(name + QStringLiteral(" was saved.\r\n") + saved.warning);
    return true;
}
