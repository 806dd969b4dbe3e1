#include "WordCountReport.h"

#include "Document.h"
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "ProjectOutline.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "TextCodec.h"
#include "WordCount.h"

#include <QFile>
#include <QLocale>
#include <QSet>

namespace WordCountReport {
namespace {

QString said(const WordCount::Counts& counts) {
    const QLocale locale;
    return QStringLiteral("%1 eojeol (%2 Hangul syllables), %3 other words")
        .arg(locale.toString(counts.eojeol), locale.toString(counts.syllables),
             locale.toString(counts.words));
}

QString textOf(const TEditor_F& window, const QString& file) {
    if (const Document* open = window.Documents().Find(file))
        return open->Editor()->text();
    QFile disk(file);
    if (!disk.open(QIODevice::ReadOnly))
        return {};
    try {
        return TextCodec::Load(disk.readAll()).text;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

void Show(TEditor_F& window) {
    TSynEdit* editor = window.CurrentEditor();
    QStringList lines;
    lines << QStringLiteral("This file: ") + said(WordCount::Count(editor->text()));
    if (editor->HasSelection())
        lines << QStringLiteral("Selection: ") + said(WordCount::Count(editor->selectedText()));
    window.Project()->Rebuild();
    QStringList files;
    if (!window.Project()->MainFile().isEmpty())
        files << window.Project()->MainFile();
    for (const TeXOutline::Tree::Node& node : window.Project()->Tree().Nodes())
        if (node.kind == TeXOutline::Kind::File && !node.file.isEmpty() &&
            !files.contains(node.file))
            files << node.file;
    if (files.size() > 1) {
        WordCount::Counts project;
        for (const QString& file : files)
            project += WordCount::Count(textOf(window, file));
        lines << QStringLiteral("The project (%1 files): ").arg(files.size()) + said(project);
    }
    lines << QString()
          << QStringLiteral("Comments, math, command names and keys are not counted; an eojeol "
                            "is a unit between blanks with Hangul in it.");
    MessageBoxes::Information(lines.join(QStringLiteral("\r\n")));
}

} // namespace WordCountReport
