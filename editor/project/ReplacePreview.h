#pragma once

#include "ProjectReplace.h"

#include <QDialog>

class QTreeWidget;

// Every change a project-wide replacement would make, file by file and line by line
// (the line now and as it would be), before anything is changed. Accepting the
// dialog ("Replace all") lets the changes be made.
class ReplacePreview : public QDialog {
    Q_OBJECT
public:
    ReplacePreview(const QString& title, const QList<ProjectReplace::FileChange>& plan,
                   QWidget* parent);

    QTreeWidget* Changes() const { return changes_; }

private:
    QTreeWidget* changes_;
};
