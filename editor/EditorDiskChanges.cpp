// Files changed on disk by another program while they are open in a tab.
#include "CommonDialogs.h"
#include "DiskWatch.h"
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "TSynEdit.h"

#include <QTabWidget>

void TEditor_F::StartDiskWatch() {
    diskWatch_ = new DiskWatch(this);
    // A change seen while the window is in front and the tab shown is said at once;
    // others when the window is activated or the tab shown.
    connect(diskWatch_, &DiskWatch::ChangedOnDisk, this, [this](TSynEdit* editor) {
        if (isActiveWindow() && editor == CurrentEditor())
            CheckFileOnDisk();
    });
}

void TEditor_F::CheckFileOnDisk() {
    TSynEdit* editor = CurrentEditor();
    if (!diskWatch_ || !editor || checkingDisk_)
        return;
    const DiskWatch::Change change = diskWatch_->Check(editor);
    if (change == DiskWatch::Change::None)
        return;
    // A box below opens a nested loop, where activation comes again.
    checkingDisk_ = true;
    const QString name = CurrentFileName();
    if (change == DiskWatch::Change::Gone) {
        diskWatch_->Acknowledge(editor);
        // The editor now holds the only copy: closing asks before it is dropped.
        editor->SetModified(true);
        MessageBoxes::Warning(name + QStringLiteral(" was deleted or moved by another program. "
                                                    "The text stays in the editor."));
    } else if (!editor->Modified() ||
               CommonDialogs::AskProceed(
                   this, name + QStringLiteral(" was changed by another program.\r\nReload it? "
                                               "OK reloads it (your unsaved changes are lost); "
                                               "Cancel keeps the text in the editor."))) {
        // Reloaded, the caret stays on its line.
        const int line = editor->CaretY();
        editor->SetModified(false);
        // Another program may still be writing it: read once it has been still a moment.
        Guarded([&] {
            ReadIntoCurrentTab(name, editor->Encoding() == u"CP949", ReloadSettleMs);
        });
        CurrentEditor()->SetCaretY(qMin(line, CurrentEditor()->LineCount()));
    } else {
        diskWatch_->Acknowledge(editor);
    }
    checkingDisk_ = false;
}

bool TEditor_F::MaySaveOverChangedFile(const QString& name) {
    if (!diskWatch_ || name != CurrentFileName() || !diskWatch_->ChangedSinceRead(CurrentEditor()))
        return true;
    return CommonDialogs::AskProceed(
        this, name + QStringLiteral(" was changed by another program since it was read.\r\n"
                                    "Save over it? The other program's changes are lost."));
}
