#pragma once

#include "ProjectReplace.h"

#include <QDockWidget>
#include <QList>

#include <atomic>
#include <memory>

class ProjectOutline;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QTreeWidget;
class TabDocuments;
class TextSearchEngine;

// Edit → "Find in project": the project's files (the main file and what it reads by
// \input and \include, as the outline knows them, and its .bib files) searched with
// the editor's engines (plain text or a regular expression, match case, whole word),
// open files from their tabs (unsaved text included), the others from disk by the
// open rules; each match listed with its file, line and the line's text, one
// activation from its line. The search runs on a thread of its own and lists matches
// as they are found, so the window keeps answering.
//
// "Replace all in project" and label renaming show every change first
// (ReplacePreview); confirmed, files in tabs change there in one undo step each and
// the others are written in their own encoding (ProjectReplace).
class ProjectSearch : public QDockWidget {
    Q_OBJECT
public:
    ProjectSearch(ProjectOutline& project, TabDocuments& documents, QWidget* parent);
    ~ProjectSearch() override;

    struct Match {
        QString file;
        int line = 0;   // from 1
        int column = 0; // from 1
        QString text;   // the line
    };
    struct Query {
        QString what;
        bool regex = false;
        bool matchCase = false;
        bool wholeWord = false;
    };
    // Every match, found at once (the list in the dock is filled by Search).
    QList<Match> Find(const Query& query);
    QList<Match> Find(const QString& what, bool regex, bool matchCase, bool wholeWord) {
        return Find(Query{what, regex, matchCase, wholeWord});
    }
    // Starts the search of the dock's fields; matches are listed as they come, then
    // SearchDone is emitted. A new search supersedes one still running.
    void Search();
    bool Searching() const;
    // Shows the dock with the field focused, what filled in.
    void Start(const QString& what);

    // The changes replacing every match of query with replacement would make; error
    // is set when the query cannot be used.
    QList<ProjectReplace::FileChange> PlanReplace(const Query& query, const QString& replacement,
                                                  QString* error = nullptr);
    QList<ProjectReplace::FileChange> PlanLabelRename(const QString& from, const QString& to);
    // Shows the plan; confirmed, makes it. Returns the replacements made.
    int Confirm(const QString& title, const QList<ProjectReplace::FileChange>& plan);
    // Makes the plan; what could not be changed is reported in a box. Returns the
    // replacements made.
    int Apply(const QList<ProjectReplace::FileChange>& plan);
    // Renames the label from and its references to to, after the preview; a name that
    // is already a label of the project is refused. Returns the replacements made.
    int RenameLabel(const QString& from, const QString& to);

    QLineEdit* Field() const { return field_; }
    QLineEdit* ReplaceField() const { return replaceField_; }
    QTreeWidget* Results() const { return results_; }
    QString Summary() const;

    // Matches listed in the dock at most; the summary counts all.
    static constexpr int MaxListed = 20000;

signals:
    void MatchActivated(const QString& file, int line, int column);
    void SearchDone(int matches);

private:
    Query query() const;
    QStringList projectFiles();
    std::unique_ptr<TextSearchEngine> engine(const Query& query, QString* error) const;
    void stop();
    void begin(quint64 generation, const Query& query);
    void take(quint64 generation, const QList<Match>& batch, bool last);
    void replaceAll();

    ProjectOutline& project_;
    TabDocuments& documents_;
    QLineEdit* field_;
    QLineEdit* replaceField_;
    QPushButton* replaceButton_;
    QCheckBox* regex_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QLabel* summary_;
    QTreeWidget* results_;
    QList<Match> matches_;
    int found_ = 0;
    QString replaced_; // said with the next search's count

    QThread* worker_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_;
    quint64 generation_ = 0;
};
