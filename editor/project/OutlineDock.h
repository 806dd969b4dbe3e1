#pragma once

#include <QDockWidget>

class ProjectOutline;
class QTreeView;
class OutlineModel;

// The "Outline" dock: the project's parts, chapters, sections, captions, labels and the
// files it reads, as a tree; clicking an entry (or Enter on it) leads to its line.
class OutlineDock : public QDockWidget {
    Q_OBJECT
public:
    OutlineDock(ProjectOutline* project, QWidget* parent);

    QTreeView* View() const { return view_; }
    // The texts shown, depth first, each indented by two blanks per level.
    QStringList Texts() const;

signals:
    // file is empty for an entry of an unnamed document (the current tab's);
    // line is 0 for a file's own branch.
    void EntryActivated(const QString& file, int line);

private:
    void updated(bool shapeChanged);
    void activate(const QModelIndex& index);

    ProjectOutline* project_;
    OutlineModel* model_;
    QTreeView* view_;
};
