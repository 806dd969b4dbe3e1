#pragma once

#include "TeXLog.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <utility>

class Document;
class TSynEdit;
class TabDocuments;

// The error lines of the last build, marked in an editor's line-number margin; the
// message shows as a tooltip when the mouse rests on the mark.
class BuildMarkers : public QObject {
    Q_OBJECT
public:
    // Lives as long as editor; with no marks it shows nothing.
    explicit BuildMarkers(TSynEdit* editor);

    // Marks the 1-based lines with their messages, replacing earlier marks.
    void Mark(const QList<std::pair<int, QString>>& lines);
    void Clear();
    // The message of a marked line (1-based), or empty.
    QString MessageAt(int line) const;
    int Count() const { return int(lines_.size()); }

private:
    void dwell(int position, int x, int y);

    TSynEdit* editor_;
    QList<std::pair<int, QString>> lines_;
};

// The error marks of the tabs: the markers of each document that has had marks, kept
// until its tab closes.
class BuildErrorMarks : public QObject {
    Q_OBJECT
public:
    BuildErrorMarks(TabDocuments& documents, QObject* parent);

    // Marks the errors of a build in the tabs of their files (and clears the others).
    void MarkErrors(const QList<TeXLog::Entry>& entries);
    // The markers of a document, or nullptr while it has never had marks.
    BuildMarkers* Of(const Document& document) const;

private:
    TabDocuments& documents_;
    QHash<quint64, BuildMarkers*> markers_;
};
