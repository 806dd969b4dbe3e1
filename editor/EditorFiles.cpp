// The tabs and their documents: which tab shows a file, new and closed tabs, and the
// open and save commands, which hand the reading and writing to DocumentFiles.
#include "CommonDialogs.h"
#include "Document.h"
#include "DocumentFiles.h"
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "PathText.h"
#include "SpellingFeature.h"
#include "TSynEdit.h"
#include "TabChoice.h"
#include "TabDocuments.h"

#include <QAction>
#include <QTabWidget>

namespace {

const QString ListOutOfStep = QStringLiteral("ERROR ON FILENAMELIST stinglist");

} // namespace

TSynEdit* TEditor_F::CurrentEditor() const {
    return qobject_cast<TSynEdit*>(PageControl_Editor->currentWidget());
}

Document* TEditor_F::CurrentDocument() const {
    return documents_->Current();
}

QString TEditor_F::CurrentFileName() const {
    return documents_->InStep() ? CurrentDocument()->FileName() : ListOutOfStep;
}

QStringList TEditor_F::FileNameList() const {
    return documents_->FileNames();
}

Document& TEditor_F::NewDocument() {
    auto* editor = new TSynEdit;
    editor->CopySettingsFrom(*SynEditFile);
    Document* document = documents_->Adopt(editor);
    tabChangeFromCode_ = true;
    PageControl_Editor->addTab(editor, QString());
    tabChangeFromCode_ = false;
    document->SetFileName(QString());
    return *document;
}

void TEditor_F::ShowDocument(const Document& document) {
    const int index = documents_->IndexOf(&document);
    if (index < 0 || index == PageControl_Editor->currentIndex())
        return;
    tabChangeFromCode_ = true;
    PageControl_Editor->setCurrentIndex(index);
    tabChangeFromCode_ = false;
    // The spellers and the context menu go with the tab shown.
    if (spelling_)
        spelling_->FollowTab();
}

void TEditor_F::NewTab() {
    ShowDocument(NewDocument());
    PageControl_EditorChange();
}

void TEditor_F::CloseCurrentTab() {
    const int index = PageControl_Editor->currentIndex();
    if (index == 0) {
        MessageBoxes::Information(QStringLiteral("Cannot close 1st tabsheet"));
        return;
    }
    if (!files_->MaySaveFirst(*CurrentDocument()))
        return;
    QWidget* editor = PageControl_Editor->widget(index);
    const int next = index + 1 < PageControl_Editor->count() ? index : 0;
    tabChangeFromCode_ = true;
    PageControl_Editor->removeTab(index);
    PageControl_Editor->setCurrentIndex(next);
    tabChangeFromCode_ = false;
    delete editor;
}

void TEditor_F::ReadFile(Document& document, const QString& file, bool eucKr) {
    files_->Read(document, file, eucKr);
}

void TEditor_F::CheckOnDisk(Document& document) {
    files_->CheckOnDisk(document);
}

void TEditor_F::CheckFileOnDisk() {
    if (Document* document = CurrentDocument())
        CheckOnDisk(*document);
}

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
    // Its own tab; else the first tab while no tab holds a file; else the shown one.
    Document* document = documents_->Find(Name);
    if (!document)
        document = FileNameList().isEmpty() ? documents_->At(0) : CurrentDocument();
    ShowDocument(*document);
    if (!FileExists(Name)) {
        files_->TakeName(*document, Name);
        return;
    }
    // Reading replaces the text: unsaved text is asked about first.
    if (files_->MaySaveFirst(*document))
        files_->Read(*document, Name, EucKrMode);
}

Document* TEditor_F::PlaceFile(const QString& file, TabChoice::Purpose purpose, bool eucKr) {
    const QString name = ExpandFileName(file);
    Document* open = documents_->Find(name);
    if (open && eucKr) {
        // Asked to read its tab's file as EUC-KR: read again there (unsaved text asked
        // about first).
        ShowDocument(*open);
        if (!files_->MaySaveFirst(*open))
            return nullptr;
        files_->Read(*open, name, true);
        return open;
    }
    // Navigation goes to files that are there; only a file the user opens may be new.
    const bool exists = FileExists(name);
    if (!open && purpose == TabChoice::Purpose::Navigation && !exists)
        return nullptr;
    Document* active = CurrentDocument();
    TabChoice::Tabs tabs;
    tabs.fileInATab = open != nullptr;
    tabs.activeModified = active->Modified();
    tabs.activeUntouched = PageControl_Editor->currentIndex() == 0 &&
                           active->FileName().isEmpty() && !active->Modified() &&
                           active->Editor()->length() == 0;
    // The file read into a document, or named there while it does not exist yet.
    const auto fill = [&](Document& document) {
        if (exists)
            files_->Read(document, name, eucKr);
        else
            files_->TakeName(document, name);
    };
    Document* shown = nullptr;
    switch (TabChoice::Choose(purpose, tabs, switches_.openInNewTabs->isChecked())) {
    case TabChoice::Where::ItsTab:
        // Shown as it is, unsaved text included; a change on disk is offered when
        // the window is next activated.
        shown = open;
        break;
    case TabChoice::Where::ActiveTab:
        if (exists && !files_->MaySaveFirst(*active))
            return nullptr;
        fill(*active);
        shown = active;
        break;
    case TabChoice::Where::NewTab: {
        Document& fresh = NewDocument();
        try {
            fill(fresh);
        } catch (...) {
            delete fresh.Editor(); // the tab made for it goes again
            throw;
        }
        shown = &fresh;
        break;
    }
    }
    ShowDocument(*shown);
    return shown;
}

Document* TEditor_F::ShowFile(const QString& file, TabChoice::Purpose purpose, int line,
                              int column) {
    Document* shown = PlaceFile(file, purpose, false);
    if (!shown)
        return nullptr;
    if (line > 0)
        shown->Editor()->GoToLine(line, column);
    return shown;
}

void TEditor_F::ShowAndFocus(const QString& file, int line, int column) {
    MessageBoxes::Guarded([&] {
        if (Document* shown = ShowFile(file, TabChoice::Purpose::Navigation, line, column))
            shown->Editor()->setFocus();
    });
}

bool TEditor_F::SaveCurrentFile(bool Utf8) {
    return files_->SaveWithDialog(*CurrentDocument(), Utf8);
}
