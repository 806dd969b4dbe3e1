#pragma once

#include "CompletionContext.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class ProjectOutline;
class TSynEdit;

// Completion in the editors, through QScintilla's user lists: after a backslash and two
// letters the common LaTeX, amsmath, graphicx, hyperref and kotex commands (shipped as
// data) and those the project defines; inside \ref{ and its kin the project's labels;
// inside \cite{ and its kin the keys of its .bib files; inside \begin{ and \end{
// environment names, \begin{x} bringing its \end{x}. The list narrows as letters are
// typed; Enter or a double click inserts the choice as one undo step. Tab is never
// taken: it closes the list and does what it always does. While an input method
// composes, no list opens.
class TeXCompletion : public QObject {
    Q_OBJECT
public:
    TeXCompletion(ProjectOutline* project, QObject* parent);

    void Attach(TSynEdit* editor);

    // The list shown last (what was offered, in order), and where.
    QStringList Offered() const { return offered_; }

    // The shipped lists.
    static QStringList LaTeXCommands();
    static QStringList LaTeXEnvironments();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void charAdded(TSynEdit* editor);
    void chosen(TSynEdit* editor, const QString& item);
    QStringList candidates(const CompletionContext::Context& context);

    ProjectOutline* project_;
    QHash<QObject*, bool> composing_;
    QStringList offered_;
};
