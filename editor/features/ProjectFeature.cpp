/*
 * Builds the project outline first and hands it to the features that read it: dock, reference
 * marks, search, completion and word count. Activating an outline entry or a search match leads
 * through ShowAt to the frame, which opens the place. The menu commands look up the current editor
 * when they run, so they act on whichever tab is shown then. Renaming a label picks the old and
 * new names here and leaves the replacing to ProjectSearch.
 */
#include "ProjectFeature.h"

#include "Document.h"
#include "FrameCommands.h"
#include "KeyCommands.h"
#include "OutlineDock.h"
#include "ProjectOutline.h"
#include "ProjectSearch.h"
#include "ReferenceMarks.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "TeXCompletion.h"
#include "WindowFrame.h"
#include "WordCountReport.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>

ProjectFeature::ProjectFeature(WindowFrame& frame, TSynEdit& firstEditor)
    : QObject(&frame.Window()), frame_(frame) {
    QMainWindow& window = frame.Window();
    project_ = new ProjectOutline(frame.Documents(), this);
    outline_ = new OutlineDock(project_, &window);
    new ReferenceMarks(*project_, frame.Documents(), this);
    search_ = new ProjectSearch(*project_, frame.Documents(), &window);
    frame.AddDock(search_, Qt::BottomDockWidgetArea);
    connect(search_, &ProjectSearch::MatchActivated, this,
            [this](const QString& file, int line, int column) { ShowAt(file, line, column); });
    frame.AddDock(outline_, Qt::LeftDockWidgetArea);
    window.resizeDocks({outline_}, {220}, Qt::Horizontal);
    connect(outline_, &OutlineDock::EntryActivated, this, [this](const QString& file, int line) {
        if (!file.isEmpty())
            return ShowAt(file, line, 0);
        // An entry of the current, unnamed document has no file.
        TSynEdit* editor = frame_.CurrentEditor();
        editor->GoToLine(line);
        editor->setFocus();
    });
    // A newly shown tab may belong to another project, so the outline is scheduled to follow it.
    frame.WhenTabShown(project_, [this] { project_->Schedule(); });

    completion_ = new TeXCompletion(project_, this);
    // The first editor is attached by hand; editors of documents adopted from now on arrive
    // through the signal below.
    completion_->Attach(&firstEditor);
    connect(&frame.Documents(), &TabDocuments::Adopted, completion_,
            [this](Document* document) { completion_->Attach(document->Editor()); });

    using Menu = WindowFrame::MenuName;
    frame.Menus().AddSeparator(Menu::Edit, "N13");
    frame.Menus().AddCommand(Menu::Edit, "menuFindInProject", QStringLiteral("Find in pro&ject"),
                             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), -1, [this] {
                                 // A selection becomes the text to search for; without one the
                                 // search starts with an empty string.
                                 TSynEdit* editor = frame_.CurrentEditor();
                                 search_->Start(editor->hasSelectedText() ? editor->selectedText()
                                                                          : QString());
                             });
    frame.Menus().AddCommand(Menu::Edit, "menuRenameLabel", QStringLiteral("&Rename label…"), {},
                             -1, [this] { RenameLabel(); });
    QAction* toggle =
        frame.Menus().AddCommand(Menu::Edit, "menuOutline", QStringLiteral("&Outline"),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), -1, {});
    toggle->setCheckable(true);
    toggle->setChecked(true);
    // The user's choice travels by triggered and the dock's own state comes back by toggled. Since
    // setChecked does not emit triggered, the two connections cannot loop, and closing the dock by
    // its title bar still unticks the item.
    connect(toggle, &QAction::triggered, outline_, &QWidget::setVisible);
    connect(outline_->toggleViewAction(), &QAction::toggled, toggle, &QAction::setChecked);
    frame.Menus().AddCommand(
        Menu::Edit, "menuWordCount", QStringLiteral("&Word count"),
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W), -1,
        [this] { WordCountReport::Show(*frame_.CurrentEditor(), *project_, frame_.Documents()); });
}

void ProjectFeature::ShowAt(const QString& file, int line, int column) {
    frame_.ShowAndFocus(file, line, column);
}

void ProjectFeature::RenameLabel() {
    // The key of \label or of a reference under the caret, else one of the project's.
    TSynEdit* editor = frame_.CurrentEditor();
    // Caret positions count from 1, while line indexes and key offsets count from 0.
    const QString line = editor->LineText(editor->CaretY() - 1);
    const qsizetype column = editor->CaretX() - 1;
    QString label;
    // Both ends of a key count as on it. In \label{eq:a} the key starts at 7 and has 4 characters,
    // so columns 7 to 11 match, which are caret positions 8 to 12. Citation keys are passed over,
    // as they name no label.
    for (const KeyCommands::Key& key : KeyCommands::LabelAndCitationKeys(line))
        if (key.argument != KeyCommands::Argument::Citation && column >= key.start &&
            column <= key.start + key.key.size())
            label = key.key;
    bool ok = true;
    QWidget* window = &frame_.Window();
    if (label.isEmpty()) {
        project_->Rebuild(); // the list offered; renaming reads the project again itself
        // The list is editable, so a label that is not in it can be typed. Cancelling or leaving
        // the field empty ends the command with nothing changed.
        label = QInputDialog::getItem(window, QStringLiteral("Rename label"),
                                      QStringLiteral("Label to rename:"), project_->Labels(), 0,
                                      true, &ok);
        if (!ok || label.isEmpty())
            return;
    }
    const QString to = QInputDialog::getText(window, QStringLiteral("Rename label"),
                                             QStringLiteral("New name of \\label{%1}:").arg(label),
                                             QLineEdit::Normal, label, &ok)
                           .trimmed();
    // Only cancelling stops here; an empty or unchanged name is passed on as it is.
    if (ok)
        search_->RenameLabel(label, to);
}
