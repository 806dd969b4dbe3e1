/*
 * Gathers the word counts of the editor's text, of its selection if there is one and of the
 * project if it has several files, and shows them in a single message box.
 */
#include "WordCountReport.h"

#include "MessageBoxes.h"
#include "ProjectOutline.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "WordCount.h"

#include <QLocale>

namespace WordCountReport {
namespace {

QString said(const WordCount::Counts& counts) {
    // The default locale formats the numbers, including any digit grouping.
    const QLocale locale;
    return QStringLiteral("%1 eojeol (%2 Hangul syllables), %3 other words")
        .arg(locale.toString(counts.eojeol), locale.toString(counts.syllables),
             locale.toString(counts.words));
}

} // namespace

void Show(const TSynEdit& editor, ProjectOutline& project, const TabDocuments& documents) {
    QStringList lines;
    lines << QStringLiteral("This file: ") + said(WordCount::Count(editor.text()));
    if (editor.HasSelection())
        lines << QStringLiteral("Selection: ") + said(WordCount::Count(editor.selectedText()));
    // Rebuilt first, so that Files() answers from a fresh reading of the project.
    project.Rebuild();
    const QStringList files = project.Files();
    // With a single file the project line would add nothing to the first one, so it is left out.
    if (files.size() > 1) {
        WordCount::Counts counts;
        for (const QString& file : files)
            counts += WordCount::Count(documents.TextOf(file));
        lines << QStringLiteral("The project (%1 files): ").arg(files.size()) + said(counts);
    }
    lines << QString()
          << QStringLiteral("Comments, math, command names and keys are not counted; an eojeol "
                            "is a unit between blanks with Hangul in it.");
    MessageBoxes::Information(lines.join(QStringLiteral("\r\n")));
}

} // namespace WordCountReport
