/*
 * Lays out a replacement plan as a tree, with a row for each file and a child row for each changed
 * line. The constructor builds it all and only reads the plan; the dialog's result tells the
 * caller whether to carry the plan out.
 */
#include "ReplacePreview.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ReplacePreview::ReplacePreview(const QString& title, const QList<ProjectReplace::FileChange>& plan,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ReplacePreview"));
    setWindowTitle(title);
    // Summed from each file's own count rather than from the rows, since a row stands for a line
    // and not for a single replacement.
    int replacements = 0;
    for (const ProjectReplace::FileChange& file : plan)
        replacements += file.replacements;
    auto* summary = new QLabel(
        QStringLiteral("%1 replacement(s) in %2 file(s). Files open in a tab are changed "
                       "there (one undo step each); the others are saved at once.")
            .arg(replacements)
            .arg(plan.size()),
        this);
    summary->setWordWrap(true);
    changes_ = new QTreeWidget(this);
    changes_->setObjectName(QStringLiteral("previewChanges"));
    changes_->setColumnCount(3);
    changes_->setHeaderLabels(
        {QStringLiteral("Line"), QStringLiteral("Now"), QStringLiteral("After")});
    // Lets the view measure one row instead of each, which matters for a long plan.
    changes_->setUniformRowHeights(true);
    changes_->header()->setSectionResizeMode(QHeaderView::Interactive);
    for (const ProjectReplace::FileChange& file : plan) {
        auto* top = new QTreeWidgetItem(changes_);
        top->setText(0, QFileInfo(file.file).fileName());
        top->setToolTip(0, file.file);
        // Takes effect only on an item already in a tree, which creating it with changes_ as
        // parent ensures.
        top->setFirstColumnSpanned(true);
        for (const ProjectReplace::LineChange& line : file.lines) {
            auto* item = new QTreeWidgetItem(top);
            item->setText(0, QString::number(line.line));
            // Trimmed to save width. A change in leading or trailing blanks alone looks the same
            // in both columns and shows only in the tooltips.
            item->setText(1, line.before.trimmed());
            item->setText(2, line.after.trimmed());
            item->setToolTip(1, line.before);
            item->setToolTip(2, line.after);
        }
    }
    // Expanded before the column is sized, so that the line numbers in the child rows count
    // towards its width.
    changes_->expandAll();
    changes_->resizeColumnToContents(0);
    changes_->setColumnWidth(1, 320);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* replace =
        buttons->addButton(QStringLiteral("Replace all"), QDialogButtonBox::AcceptRole);
    replace->setObjectName(QStringLiteral("replaceAllButton"));
    replace->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(changes_, 1);
    layout->addWidget(buttons);
    resize(760, 420);
}
