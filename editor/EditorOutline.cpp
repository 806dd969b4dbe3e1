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

#include <QAction>
#include <QMenu>
#include <QTabWidget>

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
    if (QAction* goTo = Action(QStringLiteral("menuGoToLine")))
        if (auto* edit = qobject_cast<QMenu*>(goTo->parent())) {
            auto* toggle = new QAction(QStringLiteral("&Outline"), edit);
            toggle->setObjectName(QStringLiteral("menuOutline"));
            toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
            toggle->setCheckable(true);
            toggle->setChecked(true);
            const QList<QAction*> items = edit->actions();
            const qsizetype at = items.indexOf(goTo);
            edit->insertAction(at + 1 < items.size() ? items[at + 1] : nullptr, toggle);
            connect(toggle, &QAction::triggered, Outline_, &QWidget::setVisible);
            auto* find = new QAction(QStringLiteral("Find in pro&ject"), edit);
            find->setObjectName(QStringLiteral("menuFindInProject"));
            find->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
            edit->insertAction(toggle, find);
            connect(find, &QAction::triggered, this, [this] {
                auto* search = findChild<ProjectSearch*>();
                search->Start(CurrentEditor()->hasSelectedText() ? CurrentEditor()->selectedText()
                                                                 : QString());
            });
            connect(Outline_->toggleViewAction(), &QAction::toggled, toggle, &QAction::setChecked);
        }

    Completion_ = new TeXCompletion(Project_, this);
    Completion_->Attach(SynEditFile);
}
