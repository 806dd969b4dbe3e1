#include "RecoveryOffer.h"

#include "CommonDialogs.h"
#include "Document.h"
#include "Editor_U.h"
#include "KeptCopy.h"
#include "MessageBoxes.h"
#include "RecoveryKeeper.h"
#include "SafeWrite.h"
#include "TSynEdit.h"
#include "TabDocuments.h"

#include <QFileInfo>

namespace RecoveryOffer {

void OfferLeftTexts(TEditor_F& window, RecoveryKeeper& keeper) {
    for (const RecoveryRecord& record : keeper.Store().ClaimOrphans()) {
        const QString text = QString::fromUtf8(record.text);
        QString preview = text.left(400).section(u'\n', 0, 4);
        const QString name =
            record.fileName.isEmpty() ? QStringLiteral("(a tab without a name)") : record.fileName;
        const auto answer = CommonDialogs::AskRecover(
            &window, QStringLiteral("Unsaved text of %1 was kept when PelRavolt ended unexpectedly "
                                    "(%2).\r\n\r\n%3\r\n\r\nRecover it into a tab? The file itself "
                                    "is not changed until you save.")
                         .arg(name, record.time.toString(Qt::ISODate), preview));
        if (answer == CommonDialogs::RecoverAnswer::Later)
            continue;
        if (answer == CommonDialogs::RecoverAnswer::Recover) {
            if (!window.CurrentFileName().isEmpty() || window.CurrentDocument()->Modified() ||
                window.CurrentEditor()->length() > 0)
                window.NewTab();
            Document* document = window.CurrentDocument();
            TextCodec::Decoded decoded;
            decoded.text = text;
            decoded.lineBreak = record.lineBreak;
            decoded.encoding =
                record.encoding.isEmpty() ? QStringLiteral("UTF-8") : record.encoding;
            document->Load(decoded);
            window.SetTabFileName(record.fileName);
            document->SetModified(true);
            document->Editor()->SetCaretY(record.caretLine);
            document->Editor()->SetCaretX(record.caretColumn);
            // On disk as this window's own before the claimed file goes.
            keeper.WriteNow(document);
        }
        RecoveryStore::RemoveFile(record.path);
    }
}

void OfferKeptCopies(TEditor_F& window) {
    for (const KeptCopy::Interrupted& copy : KeptCopy::FindInterrupted()) {
        const auto answer = CommonDialogs::AskRecover(
            &window, QStringLiteral("The save of %1 was interrupted. The text before that save is "
                                    "kept: restore it?\r\n\r\nRecover writes that text back into "
                                    "the file; Discard gives it up; Later asks again at the next "
                                    "start.")
                         .arg(copy.target));
        if (answer == CommonDialogs::RecoverAnswer::Later)
            continue;
        if (answer == CommonDialogs::RecoverAnswer::Discard) {
            KeptCopy::Discard(copy.path);
            continue;
        }
        const SaveResult restored = SaveFile(copy.target, copy.before);
        if (!restored.saved) {
            MessageBoxes::Error(QStringLiteral("Cannot save ") + copy.target +
                                QStringLiteral(".\r\n") + restored.error +
                                QStringLiteral("\r\nThe text before the interrupted save stays "
                                               "in %1.")
                                    .arg(copy.path));
            continue;
        }
        KeptCopy::Discard(copy.path);
        if (const Document* open = window.Documents().Find(copy.target); open && !open->Modified())
            window.CheckFileOnDisk();
    }
}

} // namespace RecoveryOffer
