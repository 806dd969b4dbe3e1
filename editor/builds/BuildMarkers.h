#pragma once

#include "TeXLog.h"

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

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

    // The markers of an editor, made on first use.
    static BuildMarkers* Of(TSynEdit* editor);
    // Marks the errors of a build in the tabs of their files (and clears the others).
    static void MarkErrors(const TabDocuments& documents, const QList<TeXLog::Entry>& entries);

private:
    void dwell(int position, int x, int y);

    TSynEdit* editor_;
    QList<std::pair<int, QString>> lines_;
};
