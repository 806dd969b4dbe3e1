// Files changed on disk by another program while they are open in a tab.
#include "CommonDialogs.h"
#include "DiskWatch.h"
#include "Document.h"
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "TSynEdit.h"

void TEditor_F::StartDiskWatch() {
    diskWatch_ = new DiskWatch(Documents(), this);
    // A change seen while the window is in front and the tab shown is said at once;
    // others when the window is activated or the tab shown.
    connect(diskWatch_, &DiskWatch::ChangedOnDisk, this, [this](Document* document) {
        if (isActiveWindow() && document == CurrentDocument())
            CheckFileOnDisk();
    });
}

void TEditor_F::CheckFileOnDisk() {
    Document* document = CurrentDocument();
    if (!diskWatch_ || !document || checkingDisk_)
        return;
    const Document::DiskChange change = document->CheckDisk();
    if (change == Document::DiskChange::None)
        return;
    // A box below opens a nested loop, where activation comes again.
    checkingDisk_ = true;
    const QString name = CurrentFileName();
    if (change == Document::DiskChange::Gone) {
        document->KeepTextOverDisk();
        // The editor now holds the only copy: closing asks before it is dropped.
        document->SetModified(true);
        MessageBoxes::Warning(name + QStringLiteral(" was deleted or moved by another program. "
                                                    "The text stays in the editor."));
    } else if (!document->Modified() ||
               CommonDialogs::AskProceed(
                   this, name + QStringLiteral(" was changed by another program.\r\nReload it? "
                                               "OK reloads it (your unsaved changes are lost); "
                                               "Cancel keeps the text in the editor."))) {
        // Reloaded, the caret stays on its line.
        TSynEdit* editor = document->Editor();
        const int line = editor->CaretY();
        document->SetModified(false);
        // Another program may still be writing it: read once it has been still a moment.
        Guarded(
            [&] { ReadIntoCurrentTab(name, document->Encoding() == u"CP949", ReloadSettleMs); });
        editor->SetCaretY(qMin(line, editor->LineCount()));
    } else {
        document->KeepTextOverDisk();
    }
    checkingDisk_ = false;
}
