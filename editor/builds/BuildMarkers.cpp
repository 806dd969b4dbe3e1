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
    setObjectName(QStringLiteral("BuildMarkers"));
    editor->markerDefine(QsciScintilla::RightTriangle, ErrorMarker);
    editor->setMarkerBackgroundColor(QColor(0xcc, 0x00, 0x00), ErrorMarker);
    editor->setMarkerForegroundColor(QColor(0xcc, 0x00, 0x00), ErrorMarker);
    // The marks share the line-number margin: no margin is added or widened.
    editor->setMarginMarkerMask(0, 1 << ErrorMarker);
    editor->SendScintilla(QsciScintilla::SCI_SETMOUSEDWELLTIME, DwellMs);
    connect(editor, &QsciScintilla::SCN_DWELLSTART, this, &BuildMarkers::dwell);
    connect(editor, &QsciScintilla::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
}

BuildMarkers* BuildMarkers::Of(TSynEdit* editor) {
    if (auto* existing = editor->findChild<BuildMarkers*>(QStringLiteral("BuildMarkers"),
                                                          Qt::FindDirectChildrenOnly))
        return existing;
    return new BuildMarkers(editor);
}

void BuildMarkers::MarkErrors(const TabDocuments& documents, const QList<TeXLog::Entry>& entries) {
    for (Document* document : documents.All()) {
        QList<std::pair<int, QString>> lines;
        for (const TeXLog::Entry& entry : entries)
            if (entry.kind == TeXLog::Kind::Error && entry.line > 0 && document->IsFile(entry.file))
                lines.append({entry.line, entry.message});
        TSynEdit* editor = document->Editor();
        if (!lines.isEmpty() || editor->findChild<BuildMarkers*>())
            Of(editor)->Mark(lines);
    }
}

void BuildMarkers::Mark(const QList<std::pair<int, QString>>& lines) {
    Clear();
    lines_ = lines;
    for (const auto& [line, message] : lines_)
        if (line > 0)
            editor_->markerAdd(line - 1, ErrorMarker);
}

void BuildMarkers::Clear() {
    editor_->markerDeleteAll(ErrorMarker);
    lines_.clear();
}

QString BuildMarkers::MessageAt(int line) const {
    QStringList messages;
    for (const auto& [marked, message] : lines_)
        if (marked == line)
            messages << message;
    return messages.join(u'\n');
}

void BuildMarkers::dwell(int position, int x, int y) {
    if (lines_.isEmpty() || x > editor_->marginWidth(0))
        return;
    // Over the margin Scintilla reports no text position; the line comes from y.
    int line = -1;
    if (position >= 0) {
        int index = 0;
        editor_->lineIndexFromPosition(position, &line, &index);
    } else {
        line = int(editor_->SendScintilla(
            QsciScintilla::SCI_LINEFROMPOSITION,
            editor_->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINT, 0, y)));
    }
    const QString message = MessageAt(line + 1);
    if (!message.isEmpty())
        QToolTip::showText(editor_->viewport()->mapToGlobal(QPoint(x, y)), message, editor_);
}
