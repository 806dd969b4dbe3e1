/*
 * Shows build errors as margin marks with tooltips. MarkErrors sorts the entries of a build by
 * document and gives each document's BuildMarkers its list; that object sets the marks and keeps
 * the messages, which dwell looks up when the mouse rests on the margin. Lines count from 1 in the
 * lists and from 0 in Scintilla, so one is taken off or added at each crossing.
 */
#include "BuildMarkers.h"

#include "Document.h"
#include "TSynEdit.h"
#include "TabDocuments.h"

#include <QToolTip>

namespace {

constexpr int ErrorMarker = 8;
constexpr int DwellMs = 400;

} // namespace

BuildMarkers::BuildMarkers(TSynEdit* editor) : QObject(editor), editor_(editor) {
    editor->markerDefine(QsciScintilla::RightTriangle, ErrorMarker);
    editor->setMarkerBackgroundColor(QColor(0xcc, 0x00, 0x00), ErrorMarker);
    editor->setMarkerForegroundColor(QColor(0xcc, 0x00, 0x00), ErrorMarker);
    // The marks share the line-number margin: no margin is added or widened.
    editor->setMarginMarkerMask(0, 1 << ErrorMarker);
    editor->SendScintilla(QsciScintilla::SCI_SETMOUSEDWELLTIME, DwellMs);
    connect(editor, &QsciScintilla::SCN_DWELLSTART, this, &BuildMarkers::dwell);
    connect(editor, &QsciScintilla::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
}

void BuildMarkers::Mark(const QList<std::pair<int, QString>>& lines) {
    Clear();
    lines_ = lines;
    // An entry without a usable line gets no mark, though it stays in the list and in Count().
    for (const auto& [line, message] : lines_)
        if (line > 0)
            editor_->markerAdd(line - 1, ErrorMarker);
}

void BuildMarkers::Clear() {
    editor_->markerDeleteAll(ErrorMarker);
    lines_.clear();
}

// Several errors can fall on one line; their messages are joined, one below the other, in the
// order of the build.
QString BuildMarkers::MessageAt(int line) const {
    QStringList messages;
    for (const auto& [marked, message] : lines_)
        if (marked == line)
            messages << message;
    return messages.join(u'\n');
}

void BuildMarkers::dwell(int position, int x, int y) {
    // Resting over the text itself shows nothing; the tooltip belongs to the margin.
    if (lines_.isEmpty() || x > editor_->marginWidth(0))
        return;
    // Over the margin Scintilla reports no text position; the line comes from y.
    int line = -1;
    if (position >= 0) {
        int index = 0;
        editor_->lineIndexFromPosition(position, &line, &index);
    } else {
        // Asks for the text position nearest to x 0 at this height, then for the line it is in.
        line = int(editor_->SendScintilla(
            QsciScintilla::SCI_LINEFROMPOSITION,
            editor_->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINT, 0, y)));
    }
    const QString message = MessageAt(line + 1);
    if (!message.isEmpty())
        QToolTip::showText(editor_->viewport()->mapToGlobal(QPoint(x, y)), message, editor_);
}

// markers_ does not own its objects: each is a child of its editor and is deleted with it. The
// entry is dropped when the tab closes, so that Of and MarkErrors do not meet a dangling pointer.
BuildErrorMarks::BuildErrorMarks(TabDocuments& documents, QObject* parent)
    : QObject(parent), documents_(documents) {
    // The markers go with their editor.
    connect(&documents, &TabDocuments::Closed, this, [this](quint64 id) { markers_.remove(id); });
}

void BuildErrorMarks::MarkErrors(const QList<TeXLog::Entry>& entries) {
    for (Document* document : documents_.All()) {
        QList<std::pair<int, QString>> lines;
        for (const TeXLog::Entry& entry : entries)
            if (entry.kind == TeXLog::Kind::Error && entry.line > 0 && document->IsFile(entry.file))
                lines.append({entry.line, entry.message});
        // value() returns nullptr for an unknown id without inserting an entry, which operator[]
        // would do.
        BuildMarkers* markers = markers_.value(document->Id());
        // Documents without errors get no markers object. One that already has it goes on to Mark
        // with an empty list, which clears the marks of the earlier build.
        if (lines.isEmpty() && !markers)
            continue;
        if (!markers)
            markers = markers_[document->Id()] = new BuildMarkers(document->Editor());
        markers->Mark(lines);
    }
}

BuildMarkers* BuildErrorMarks::Of(const Document& document) const {
    return markers_.value(document.Id());
}
