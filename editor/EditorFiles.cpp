// Opening and saving the files of the tabs.
#include "CommonDialogs.h"
#include "Document.h"
#include "DocumentFiles.h"
#include "Editor_U.h"
#include "FileStamp.h"
#include "MessageBoxes.h"
#include "PathText.h"
#include "RecentFiles.h"
#include "SafeWrite.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TabChoice.h"
#include "TabDocuments.h"
#include "TextCodec.h"

#include <QTabWidget>

#include <stdexcept>

void TEditor_F::OpenFile(const QString& FileName, bool EucKrMode, bool AskUser) {
    if (AskUser) {
        // A file chosen in the dialog goes where a handed-over one goes.
        const QString chosen = CommonDialogs::GetOpenFileName(this, QStringLiteral("Open file"),
                                                              DocumentFiles::FileFilter());
        if (!chosen.isEmpty())
            PlaceFile(chosen, TabChoice::Purpose::HandOff, EucKrMode);
        return;
    }
    const QString Name = ExpandFileName(FileName);

    if (FileNameList().isEmpty())
        ActivateTab(0);
    else if (const Document* open = Documents().Find(Name))
        ActivateTab(Documents().IndexOf(open));
    const bool reads = FileExists(Name);
    // Reading replaces the tab's text: unsaved text is asked about first.
    if (reads && !MaybeSaveCurrent())
        return;
    if (!reads) {
        TakeNameOfNewFile(Name);
        return;
    }

    ReadIntoCurrentTab(Name, EucKrMode, 0);
}

void TEditor_F::TakeNameOfNewFile(const QString& Name) {
    // The tab keeps its text and its modified state; there is no file yet, so nothing
    // on disk can have changed behind it, and the first save creates the file.
    SetTabFileName(Name);
    CurrentDocument()->SetDiskStamp(FileStamp{}, {});
}

void TEditor_F::ReadIntoCurrentTab(const QString& Name, bool EucKrMode, int settleMs) {
    // The file is read and decoded before the tab takes its name: a file that cannot
    // be read leaves the tab's name and text as they were, so the next save does not
    // write that text over the file.
    const SettledRead read = ReadFileSettled(Name, settleMs);
    if (!read.ok)
        throw std::runtime_error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(Name, read.error).toStdString());
    TextCodec::Decoded decoded;
    try {
        decoded = TextCodec::Load(read.bytes, EucKrMode);
    } catch (const std::exception& e) {
        throw std::runtime_error(
            (Name + QStringLiteral(":\r\n") + QString::fromUtf8(e.what())).toStdString());
    }
    SetTabFileName(Name);
    Document* document = CurrentDocument();
    document->Load(decoded);
    document->SetDiskStamp(read.stamp, read.bytes);
    if (recentFiles_)
        recentFiles_->Add(Name);
    // Any unsaved text was saved or given up when asked: the tab now holds the file.
    document->SetModified(false);
    if (!decoded.lossless)
        MessageBoxes::Warning(
            Name +
            QStringLiteral(" holds bytes that are not valid in its encoding. They are shown "
                           "as \uFFFD, and saving the file will replace them.") +
            (decoded.firstBadLine > 0
                 ? QStringLiteral("\r\nThe first stands on line %1.").arg(decoded.firstBadLine)
                 : QString()));
}

bool TEditor_F::SaveCurrentFile(bool Utf8) {
    return files_->SaveWithDialog(*CurrentDocument(), Utf8);
}

bool TEditor_F::SaveCommand() {
    Document* document = CurrentDocument();
    if (SaveWithoutAsking() && document->HasFileName())
        return files_->SaveInItsEncoding(*document);
    return SaveCurrentFile(true);
}

Document* TEditor_F::PlaceFile(const QString& file, TabChoice::Purpose purpose, bool eucKr) {
    const QString name = ExpandFileName(file);
    Document* open = Documents().Find(name);
    if (open && eucKr) {
        // Asked to read its tab's file as EUC-KR: read again there (unsaved text asked
        // about first).
        ActivateTab(Documents().IndexOf(open));
        OpenFile(name, true, false);
        return CurrentDocument()->IsFile(name) ? CurrentDocument() : nullptr;
    }
    // Navigation goes to files that are there; only a file the user opens may be new.
    if (!open && purpose == TabChoice::Purpose::Navigation && !FileExists(name))
        return nullptr;
    const Document* active = CurrentDocument();
    TabChoice::Tabs tabs;
    tabs.fileInATab = open != nullptr;
    tabs.activeModified = active->Modified();
    tabs.activeUntouched = PageControl_Editor->currentIndex() == 0 &&
                           active->FileName().isEmpty() && !active->Modified() &&
                           active->Editor()->length() == 0;
    switch (TabChoice::Choose(purpose, tabs, OpenFilesInNewTabs())) {
    case TabChoice::Where::ItsTab:
        // Shown as it is, unsaved text included; a change on disk is offered when
        // the window is next activated.
        ActivateTab(Documents().IndexOf(open));
        break;
    case TabChoice::Where::ActiveTab:
        OpenFile(name, eucKr, false);
        break;
    case TabChoice::Where::NewTab:
        NewTab();
        try {
            OpenFile(name, eucKr, false);
        } catch (...) {
            CloseCurrentTab(); // unmodified: closes without a question
            throw;
        }
        break;
    }
    Document* shown = CurrentDocument();
    return shown->IsFile(name) ? shown : nullptr;
}

Document* TEditor_F::ShowFile(const QString& file, TabChoice::Purpose purpose, int line,
                              int column) {
    Document* shown = PlaceFile(file, purpose, false);
    if (!shown)
        return nullptr;
    TSynEdit* editor = shown->Editor();
    if (line > 0) {
        editor->SetCaretX(column > 0 ? column : 1);
        editor->SetCaretY(line);
        editor->ensureLineVisible(line - 1);
    }
    return shown;
}

bool TEditor_F::OpenFilesInNewTabs() const {
    return items_.openInNewTabs->isChecked();
}

void TEditor_F::StartRecentFiles() {
    recentFiles_ = new RecentFiles(driver_->IniFileName(), recentMenu_, this);
    files_->SetRecentFiles(recentFiles_);
    connect(recentFiles_, &RecentFiles::Chosen, this, [this](const QString& file) {
        Guarded([&] {
            if (!FileExists(file)) {
                MessageBoxes::Warning(file + QStringLiteral(" no longer exists."));
                recentFiles_->Remove(file);
                return;
            }
            PlaceFile(file, TabChoice::Purpose::HandOff, false);
        });
    });
}
