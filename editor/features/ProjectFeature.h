#pragma once

#include <QObject>

class OutlineDock;
class ProjectOutline;
class ProjectSearch;
class TeXCompletion;
class TSynEdit;
class WindowFrame;

// The project's outline and what it feeds: the outline dock, reference marks, find and
// replace in the project, renaming a label, completion in every tab, and the word
// count. Its items go at the end of the Edit menu.
class ProjectFeature final : public QObject {
    Q_OBJECT
public:
    ProjectFeature(WindowFrame& frame, TSynEdit& firstEditor);

    ProjectOutline& Project() const { return *project_; }
    OutlineDock* Outline() const { return outline_; }
    TeXCompletion* Completion() const { return completion_; }

private:
    // Edit → Rename label: the label at the caret (or one chosen) and its references.
    void RenameLabel();
    void ShowAt(const QString& file, int line, int column);

    WindowFrame& frame_;
    ProjectOutline* project_ = nullptr;
    OutlineDock* outline_ = nullptr;
    ProjectSearch* search_ = nullptr;
    TeXCompletion* completion_ = nullptr;
};
