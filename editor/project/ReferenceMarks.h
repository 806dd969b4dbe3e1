#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class ProjectOutline;
class TabDocuments;
class TSynEdit;

// Undefined references marked: a key of the \ref family with no \label in the project,
// and a \cite key in none of the .bib files the project reads, get a wavy underline of
// their own (not the spell checker's colour) and a tooltip. Kept in step with the
// outline's rebuilds; only the lines on screen are looked at, so a large text costs
// nothing more.
class ReferenceMarks : public QObject {
    Q_OBJECT
public:
    ReferenceMarks(ProjectOutline& project, TabDocuments& documents, QObject* parent);

    static constexpr int Indicator = 21;
    // The keys marked in editor now, in the order of the text.
    QStringList Marked(TSynEdit* editor) const;

private:
    void refresh();
    void mark(TSynEdit* editor);
    void prepare(TSynEdit* editor);
    void dwell(TSynEdit* editor, int position, int x, int y);

    ProjectOutline& project_;
    TabDocuments& documents_;
    QSet<QString> labels_, bibKeys_;
    bool known_ = false; // the project has been read at least once
    struct Mark {
        long start, end;
        QString message;
    };
    QList<Mark> marks_; // of the current editor
    TSynEdit* marked_ = nullptr;
};
