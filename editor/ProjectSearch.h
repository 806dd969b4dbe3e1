#pragma once

#include <QDockWidget>
#include <QList>

class ProjectOutline;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class TabDocuments;

// Edit → "Find in project": the project's files (the main file and what it reads by
// \input and \include, as the outline knows them, and its .bib files) searched for a
// text or a regular expression, open files from their tabs (unsaved text included),
// the others from disk by the open rules; each match listed with its file, line and
// the line's text, one activation from its line.
class ProjectSearch : public QDockWidget {
    Q_OBJECT
public:
    ProjectSearch(ProjectOutline& project, TabDocuments& documents, QWidget* parent);

    struct Match {
        QString file;
        int line = 0;   // from 1
        int column = 0; // from 1
        QString text;   // the line
    };
    // Searches for what, as a regular expression when regex is set.
    QList<Match> Find(const QString& what, bool regex, bool matchCase, bool wholeWord);
    // Shows the dock with the field focused, what filled in.
    void Start(const QString& what);

    QLineEdit* Field() const { return field_; }
    QTreeWidget* Results() const { return results_; }

signals:
    void MatchActivated(const QString& file, int line, int column);

private:
    void run();
    QStringList projectFiles();

    ProjectOutline& project_;
    TabDocuments& documents_;
    QLineEdit* field_;
    QCheckBox* regex_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QLabel* summary_;
    QTreeWidget* results_;
    QList<Match> matches_;
};
