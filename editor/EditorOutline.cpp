// The outline dock and completion: both read the project through one ProjectOutline,
// rebuilt a moment after the text or the tab changes.
#include "Document.h"
#include "Editor_U.h"
#include "OutlineDock.h"
#include "ProjectOutline.h"
#include "ProjectSearch.h"
#include "ReferenceMarks.h"
#include "TSynEdit.h"
#include "TeXCompletion.h"

#include "KeyCommands.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

// The project outline is made first because the dock, the reference marks, the search and the
// completion all read from it. The marks and the search are kept in no member: the window owns
// them as children, and the search is looked up with findChild when a command needs it.
void TEditor_F::CreateOutline() {
    Project_ = new ProjectOutline(Documents(), this);
    Outline_ = new OutlineDock(Project_, this);
    new ReferenceMarks(*Project_, Documents(), this);
    auto* search = new ProjectSearch(*Project_, Documents(), this);
    addDockWidget(Qt::BottomDockWidgetArea, search);
    connect(search, &ProjectSearch::MatchActivated, this,
            [this](const QString& file, int line, int column) {
                Guarded([&] {
                    if (Document* shown =
                            ShowFile(file, TabChoice::Purpose::Navigation, line, column))
                        shown->Editor()->setFocus();
                });
            });
    addDockWidget(Qt::LeftDockWidgetArea, Outline_);
    resizeDocks({Outline_}, {220}, Qt::Horizontal);
    connect(Outline_, &OutlineDock::EntryActivated, this, [this](const QString& file, int line) {
        Guarded([&] {
            // An entry of the current, unnamed document has no file.
            Document* shown = file.isEmpty() ? CurrentDocument()
                                             : ShowFile(file, TabChoice::Purpose::Navigation, line);
            if (!shown)
                return;
            TSynEdit* editor = shown->Editor();
            if (file.isEmpty()) {
                editor->SetCaretX(1);
                editor->SetCaretY(line);
                editor->ensureLineVisible(line - 1);
            }
            editor->setFocus();
        });
    });
    connect(PageControl_Editor, &QTabWidget::currentChanged, Project_, &ProjectOutline::Schedule);

    // In the Edit menu after Go to line; it shows and hides the dock.
    if (QAction* goTo = items_.goToLine)
        if (auto* edit = qobject_cast<QMenu*>(goTo->parent())) {
            auto* toggle = new QAction(QStringLiteral("&Outline"), edit);
            toggle->setObjectName(QStringLiteral("menuOutline"));
            toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
            toggle->setCheckable(true);
            toggle->setChecked(true);
            const QList<QAction*> items = edit->actions();
            const qsizetype at = items.indexOf(goTo);
            // Inserting before the action that follows Go to line puts this one right after it. If
            // Go to line is last, say index 4 of 5, there is no index 5, and the null makes
            // insertAction append.
            edit->insertAction(at + 1 < items.size() ? items[at + 1] : nullptr, toggle);
            connect(toggle, &QAction::triggered, Outline_, &QWidget::setVisible);
            auto* find = new QAction(QStringLiteral("Find in pro&ject"), edit);
            find->setObjectName(QStringLiteral("menuFindInProject"));
            find->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
            // Find and then Rename label are each inserted before the outline item, so the menu
            // reads Go to line, Find in project, Rename label, Outline.
            edit->insertAction(toggle, find);
            connect(find, &QAction::triggered, this, [this] {
                auto* search = findChild<ProjectSearch*>();
                // Selected text in the current editor becomes the search's starting text; without
                // a selection it starts empty.
                search->Start(CurrentEditor()->hasSelectedText() ? CurrentEditor()->selectedText()
                                                                 : QString());
            });
            auto* rename = new QAction(QStringLiteral("&Rename label…"), edit);
            rename->setObjectName(QStringLiteral("menuRenameLabel"));
            edit->insertAction(toggle, rename);
            connect(rename, &QAction::triggered, this, [this] { Guarded([&] { RenameLabel(); }); });
            // Keeps the check mark right when the dock is closed by its own button. It causes no
            // loop, because setChecked does not emit triggered, the signal that shows and hides
            // the dock.
            connect(Outline_->toggleViewAction(), &QAction::toggled, toggle, &QAction::setChecked);
        }

    Completion_ = new TeXCompletion(Project_, this);
    Completion_->Attach(SynEditFile);
}

// Finds the label to rename, asks for the new name and hands both to the project search, which
// does the renaming. Cancelling either dialog changes nothing.
void TEditor_F::RenameLabel() {
    // The key of \label or of a reference under the caret, else one of the project's.
    TSynEdit* editor = CurrentEditor();
    const QString line = editor->LineText(editor->CaretY() - 1);
    // The caret counts from 1 and the key positions from 0.
    const qsizetype column = editor->CaretX() - 1;
    QString label;
    // Both ends of a key count as inside it, so a caret just behind its last character still finds
    // it. In \label{fig:a} the key starts at 7 and is 5 long, so columns 7 to 12 match, which are
    // caret positions 8 to 13. Citation keys are skipped, as they do not name labels.
    for (const KeyCommands::Key& key : KeyCommands::LabelAndCitationKeys(line))
        if (key.argument != KeyCommands::Argument::Citation && column >= key.start &&
            column <= key.start + key.key.size())
            label = key.key;
    bool ok = true;
    if (label.isEmpty()) {
        Project_->Rebuild(); // the list offered; renaming reads the project again itself
        // The list is editable, so a label that is not in it can be typed; that is why an empty
        // answer is checked for as well as Cancel.
        label = QInputDialog::getItem(this, QStringLiteral("Rename label"),
                                      QStringLiteral("Label to rename:"), Project_->Labels(), 0,
                                      true, &ok);
        if (!ok || label.isEmpty())
            return;
    }
    const QString to = QInputDialog::getText(this, QStringLiteral("Rename label"),
                                             QStringLiteral("New name of \\label{%1}:").arg(label),
                                             QLineEdit::Normal, label, &ok)
                           .trimmed();
    if (ok)
        findChild<ProjectSearch*>()->RenameLabel(label, to);
}
