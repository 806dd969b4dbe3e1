/*
 * Counts words in the current file, in the selection if there is one, and in the project, and
 * shows the lines in one message box. The project's files come from the outline, which is rebuilt
 * first so that the list matches the present text.
 */
#include "WordCountReport.h"

#include "Editor_U.h"
#include "MessageBoxes.h"
#include "ProjectOutline.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "WordCount.h"

#include <QLocale>

namespace WordCountReport {
namespace {

QString said(const WordCount::Counts& counts) {
    const QLocale locale;
    return QStringLiteral("%1 eojeol (%2 Hangul syllables), %3 other words")
        .arg(locale.toString(counts.eojeol), locale.toString(counts.syllables),
             locale.toString(counts.words));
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
    // The main file goes in first, and the contains check below then keeps it, or a file the
    // outline names twice, from being counted again.
    if (!window.Project()->MainFile().isEmpty())
        files << window.Project()->MainFile();
    for (const TeXOutline::Tree::Node& node : window.Project()->Tree().Nodes())
        if (node.kind == TeXOutline::Kind::File && !node.file.isEmpty() &&
            !files.contains(node.file))
            files << node.file;
    // A project of one file gets no total, as there is nothing to add up.
    if (files.size() > 1) {
        WordCount::Counts project;
        // TextOf supplies the text by file name, so a project file needs no tab of its own to be
        // counted.
        for (const QString& file : files)
            project += WordCount::Count(window.Documents().TextOf(file));
        lines << QStringLiteral("The project (%1 files): ").arg(files.size()) + said(project);
    }
    lines << QString()
          << QStringLiteral("Comments, math, command names and keys are not counted; an eojeol "
                            "is a unit between blanks with Hangul in it.");
    MessageBoxes::Information(lines.join(QStringLiteral("\r\n")));
}

} // namespace WordCountReport
