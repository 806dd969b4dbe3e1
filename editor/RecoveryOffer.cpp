/*
 * Asks about each text an earlier run left behind and carries out the answer. Unsaved tab texts
 * are claimed from the recovery store and, if wanted, go into a tab that counts as modified; the
 * old text of a broken save goes straight back into its file through SaveFile. In both paths the
 * kept copy is removed last, after its text has been handed on or given up, and Later leaves it
 * where it is. Keep that order: removing first would leave a moment in which the text exists
 * nowhere but in memory.
 */
#include "RecoveryOffer.h"

#include "CommonDialogs.h"
#include "Document.h"
#include "KeptCopy.h"
#include "MessageBoxes.h"
#include "RecoveryKeeper.h"
#include "SafeWrite.h"
#include "SettledRead.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "TabsFrame.h"
#include "TextCodec.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTabWidget>

namespace RecoveryOffer {
namespace {

// A file larger than this is not read for the box's preview.
constexpr qint64 MaxPreviewBytes = qint64(64) * 1024 * 1024;

} // namespace

QString Preview(const QString& kept, const QString& onDisk) {
    constexpr int Before = 1, Lines = 6, Width = 120;
    const QStringList lines = kept.split(u'\n');
    qsizetype first = 0;
    if (!onDisk.isNull()) {
        if (kept == onDisk)
            return QStringLiteral("(the same text as the file on disk)");
        const QStringList disk = onDisk.split(u'\n');
        while (first < lines.size() && first < disk.size() && lines[first] == disk[first])
            ++first;
    }
    const qsizetype from = qMax<qsizetype>(0, qMin(first, lines.size() - 1) - Before);
    QStringList shown;
    if (first > 0)
        shown << QStringLiteral("From line %1, where it differs from the file:").arg(first + 1);
    for (qsizetype line = from; line < qMin(lines.size(), from + Lines); ++line) {
        QString text = lines[line];
        // A paragraph typed as one long line would otherwise fill the box; 120 counts QChar units,
        // not the width on screen.
        if (text.size() > Width)
            text = text.left(Width) + QStringLiteral("…");
        // The text goes in with the last arg call, so a %1 or %2 inside it, likely where % starts
        // a comment, is not taken for a placeholder.
        shown << QStringLiteral("%1: %2").arg(line + 1).arg(text);
    }
    return shown.join(QStringLiteral("\r\n"));
}

// Later skips to the next record; Recover does its work and then, like Discard, reaches the
// removal at the end of the loop. Discard therefore has no branch of its own.
void OfferLeftTexts(TabsFrame& window, RecoveryKeeper& keeper) {
    for (const RecoveryRecord& record : keeper.Store().ClaimOrphans()) {
        const QString text = QString::fromUtf8(record.text);
        // The file as it is now, read as a tab would read it.
        QString onDisk;
        if (!record.fileName.isEmpty()) {
            // The disk text serves the preview alone. If the read fails or the decoding throws,
            // onDisk stays null and the offer is still made.
            const SettledRead disk = ReadFileSettled(record.fileName, 0, MaxPreviewBytes);
            try {
                if (disk.ok)
                    onDisk = TextCodec::Load(disk.bytes, record.encoding == u"CP949").text;
            } catch (const std::exception&) {
                // unreadable: the preview starts at the top
            }
        }
        const QString preview = Preview(text, onDisk);
        const QString name =
            record.fileName.isEmpty() ? QStringLiteral("(a tab without a name)") : record.fileName;
        // Name, time and preview go into one arg call, which replaces the placeholders in a single
        // pass; chained calls could replace a %2 or %3 standing inside the file name or the kept
        // text.
        const auto answer = CommonDialogs::AskRecover(
            window.PageControl()->window(),
            QStringLiteral("Unsaved text of %1 was kept when PelRavolt ended unexpectedly "
                           "(%2).\r\n\r\n%3\r\n\r\nRecover it into a tab? The file itself "
                           "is not changed until you save.")
                .arg(name, record.time.toString(Qt::ISODate), preview));
        if (answer == CommonDialogs::RecoverAnswer::Later)
            continue;
        if (answer == CommonDialogs::RecoverAnswer::Recover) {
            // Into the file's own tab when it is open (the session brought it back), in
            // place of the text read from disk: one file, one tab.
            Document* document = window.Documents().Find(record.fileName);
            if (!document) {
                // Without an open tab for the file, the current tab is used if it has no file, no
                // changes and no text. If one of these fails a new tab is made, so nothing the
                // user has there is overwritten.
                document = window.CurrentDocument();
                if (!window.CurrentFileName().isEmpty() || document->Modified() ||
                    document->Editor()->length() > 0)
                    document = &window.NewDocument();
            }
            // The record's text is UTF-8 whatever the file's own encoding, so it is not decoded
            // again; encoding, line break and mark are handed over beside it as the properties of
            // the document.
            TextCodec::Decoded decoded;
            decoded.text = text;
            decoded.lineBreak = record.lineBreak;
            decoded.encoding =
                record.encoding.isEmpty() ? QStringLiteral("UTF-8") : record.encoding;
            decoded.mark = record.mark;
            document->Load(decoded);
            window.Documents().Name(*document, record.fileName);
            // Comes after the load: the text now in the tab is not what the file holds, so the tab
            // must count as unsaved.
            document->SetModified(true);
            // Line before column: SetCaretX limits the column to the length of the line the caret
            // is on, so the other order would measure it against the wrong line.
            document->Editor()->SetCaretY(record.caretLine);
            document->Editor()->SetCaretX(record.caretColumn);
            window.ShowDocument(*document);
            // On disk as this window's own before the claimed file goes.
            keeper.WriteNow(document);
        }
        RecoveryStore::RemoveFile(record.path);
    }
}

namespace {

// Stored times may be in another zone; the user sees local time in a fixed pattern.
QString when(const QDateTime& time) {
    return QLocale().toString(time.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Groups digits by the user's locale: 1 gives "1 byte", 0 gives "0 bytes", and 1234567 gives
// "1,234,567 bytes" in an English one.
QString bytes(qint64 count) {
    return QLocale().toString(count) +
           (count == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
}

// What a start put aside, said once.
void tellOfNotices(const KeptCopy::Findings& found) {
    for (const KeptCopy::Notice& retired : found.retired)
        MessageBoxes::Information(
            QStringLiteral("A save of %1 was interrupted on %2. The file has been changed since, "
                           "so the text it held before that save is no longer offered back.\r\n"
                           "That text is kept in %3.")
                .arg(retired.target, when(retired.made), retired.keptIn));
    for (const KeptCopy::Notice& damaged : found.damaged) {
        // Stays empty when the damaged copy has no recorded place, so neither warning below claims
        // that it was moved.
        const QString where =
            damaged.keptIn.isEmpty()
                ? QString()
                : QStringLiteral("\r\nThe damaged copy was moved to %1.").arg(damaged.keptIn);
        if (damaged.target.isEmpty())
            MessageBoxes::Warning(
                QStringLiteral("A copy of a file's text kept during a save (%1) is damaged: it "
                               "does not say which file it belongs to.")
                    .arg(when(damaged.made)) +
                where);
        else
            MessageBoxes::Warning(
                QStringLiteral("A save of %1 was interrupted on %2 and left the file neither its "
                               "old nor its new text. The copy of its old text kept during that "
                               "save is damaged and cannot be used: check the file.")
                    .arg(damaged.target, when(damaged.made)) +
                where);
    }
}

} // namespace

// Notices need no decision and are shown before the first question. An offer then leaves the kept
// store in two cases: the user discards it, or its text has been saved back.
void OfferKeptCopies(TabsFrame& window) {
    const KeptCopy::Findings found = KeptCopy::Find();
    tellOfNotices(found);
    for (const KeptCopy::Offer& offer : found.offers) {
        const auto answer = CommonDialogs::AskRecover(
            window.PageControl()->window(),
            QStringLiteral("A save of %1 was interrupted on %2 and left the file broken: it now "
                           "holds %3, partly the new text and partly the old (last changed %4).\r\n"
                           "\r\nThe text it held before that save (%5) was kept. Recover writes "
                           "it back, replacing what the file holds now; Discard gives it up; "
                           "Later asks again at the next start, as long as the file stays as it "
                           "is.")
                .arg(offer.target, when(offer.made), bytes(offer.presentSize),
                     when(offer.presentChanged), bytes(offer.before.size())));
        if (answer == CommonDialogs::RecoverAnswer::Later)
            continue;
        if (answer == CommonDialogs::RecoverAnswer::Discard) {
            KeptCopy::Discard(offer);
            continue;
        }
        // Written back as any save is: a kill in the middle keeps this text too.
        const SaveResult restored = SaveFile(offer.target, offer.before);
        if (!restored.saved) {
            MessageBoxes::Error(QStringLiteral("Cannot save ") + offer.target +
                                QStringLiteral(".\r\n") + restored.error +
                                QStringLiteral("\r\nThe text before the interrupted save stays "
                                               "kept and is offered again at the next start."));
            // Skips the Discard below, which keeps the promise just made in the message.
            continue;
        }
        KeptCopy::Discard(offer);
        // An unmodified tab still shows what the file held before the restore, so it is checked
        // against the disk at once. A tab with unsaved changes is left alone here.
        if (Document* open = window.Documents().Find(offer.target); open && !open->Modified())
            window.CheckOnDisk(*open);
    }
}

} // namespace RecoveryOffer
