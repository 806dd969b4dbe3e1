/*
 * Searches the project's files for a text or pattern and lists the matches in a dock. Enter in the
 * field calls run(), which passes the text and options to Find(), keeps the result in matches_ and
 * fills the tree from it. Find() takes its files from projectFiles() and their text from the open
 * documents' owner. Activating a row sends that match's file, line and column out as a signal.
 */
#include "ProjectSearch.h"

#include "ProjectOutline.h"
#include "TabDocuments.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

ProjectSearch::ProjectSearch(ProjectOutline& project, TabDocuments& documents, QWidget* parent)
    : QDockWidget(QStringLiteral("Find in project"), parent), project_(project),
      documents_(documents) {
    setObjectName(QStringLiteral("ProjectSearch"));
    auto* body = new QWidget(this);
    field_ = new QLineEdit(body);
    field_->setObjectName(QStringLiteral("findInProject"));
    field_->setPlaceholderText(QStringLiteral("Text to find; Enter searches"));
    regex_ = new QCheckBox(QStringLiteral("Regular expression"), body);
    matchCase_ = new QCheckBox(QStringLiteral("Match case"), body);
    wholeWord_ = new QCheckBox(QStringLiteral("Whole word"), body);
    summary_ = new QLabel(body);
    results_ = new QTreeWidget(body);
    results_->setObjectName(QStringLiteral("projectMatches"));
    results_->setColumnCount(3);
    results_->setHeaderLabels(
        {QStringLiteral("File"), QStringLiteral("Line"), QStringLiteral("Text")});
    results_->setRootIsDecorated(false);
    results_->setUniformRowHeights(true);
    results_->header()->setStretchLastSection(true);
    auto* options = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(regex_), static_cast<QWidget*>(matchCase_),
                       static_cast<QWidget*>(wholeWord_)})
        options->addWidget(w);
    options->addStretch(1);
    options->addWidget(summary_);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(field_);
    layout->addLayout(options);
    layout->addWidget(results_, 1);
    setWidget(body);
    hide();
    connect(field_, &QLineEdit::returnPressed, this, &ProjectSearch::run);
    connect(results_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // The row's position is the index into matches_, so the tree must keep the order in which
        // run() filled it; sorting it would open the wrong match.
        const qsizetype row = results_->indexOfTopLevelItem(item);
        if (row >= 0 && row < matches_.size())
            emit MatchActivated(matches_[row].file, matches_[row].line, matches_[row].column);
    });
}

void ProjectSearch::Start(const QString& what) {
    show();
    raise();
    // An empty text keeps the last search in the field; it is selected below, so typing replaces
    // it. The search itself waits for Enter.
    if (!what.isEmpty())
        field_->setText(what);
    field_->setFocus();
    field_->selectAll();
}

QStringList ProjectSearch::projectFiles() {
    // Rebuilt first, so that the list does not rest on an earlier state of the project.
    project_.Rebuild();
    QStringList files = project_.Files();
    // The .bib files of its folder.
    if (!project_.MainFile().isEmpty()) {
        // Only the main file's own folder is read, not its subfolders. A .bib file already listed
        // under the same path is not added twice, which would double its matches.
        const QDir folder = QFileInfo(project_.MainFile()).absoluteDir();
        for (const QString& name : folder.entryList({QStringLiteral("*.bib")}, QDir::Files))
            if (!files.contains(folder.absoluteFilePath(name)))
                files << folder.absoluteFilePath(name);
    }
    return files;
}

QList<ProjectSearch::Match> ProjectSearch::Find(const QString& what, bool regex, bool matchCase,
                                                bool wholeWord) {
    QList<Match> found;
    if (what.isEmpty())
        return found;
    QString pattern = regex ? what : QRegularExpression::escape(what);
    // The group makes the word limits hold for the whole pattern: cat|dog becomes \b(?:cat|dog)\b,
    // while without it \bcat|dog\b would also match in "cats" and "hotdog".
    if (wholeWord)
        pattern = QStringLiteral("\\b(?:") + pattern + QStringLiteral(")\\b");
    // With Unicode properties, accented letters count as word characters, so the whole word "caf"
    // is not found in "café".
    const QRegularExpression expression(
        pattern, QRegularExpression::UseUnicodePropertiesOption |
                     (matchCase ? QRegularExpression::NoPatternOption
                                : QRegularExpression::CaseInsensitiveOption));
    if (!expression.isValid())
        return found;
    for (const QString& file : projectFiles()) {
        // Each line is searched by itself, so no match runs over a line end, and ^ and $ stand for
        // the ends of a line.
        const QStringList lines = documents_.TextOf(file).split(u'\n');
        for (int i = 0; i < lines.size(); ++i)
            for (auto it = expression.globalMatch(lines[i]); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                if (match.capturedLength() == 0)
                    break;
                found.append({file, i + 1, int(match.capturedStart()) + 1, lines[i]});
            }
    }
    return found;
}

void ProjectSearch::run() {
    matches_ =
        Find(field_->text(), regex_->isChecked(), matchCase_->isChecked(), wholeWord_->isChecked());
    results_->clear();
    // The items are collected and added in one call, which spares the tree an update for each row.
    QList<QTreeWidgetItem*> items;
    for (const Match& match : matches_) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QFileInfo(match.file).fileName());
        item->setToolTip(0, match.file);
        item->setText(1, QString::number(match.line));
        // Only the shown text is trimmed; matches_ keeps the full line, to which the column
        // belongs.
        item->setText(2, match.text.trimmed());
        items.append(item);
    }
    results_->addTopLevelItems(items);
    summary_->setText(QStringLiteral("%1 matches").arg(matches_.size()));
}
