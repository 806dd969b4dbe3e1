/*
 * Searches the project's files on a worker thread and lists the matches, and plans and applies
 * replacements and label renames across the same files. Search waits for a busy outline, begin
 * copies the open texts and starts the worker, and take adds the batches it posts back to the
 * list. A generation number, raised by each search, marks batches and waits of an earlier search
 * as stale. Replacing runs on the window's thread instead: a plan is built, confirmed in a preview
 * and then applied file by file.
 */
#include "ProjectSearch.h"

#include "Document.h"
#include "MessageBoxes.h"
#include "ProjectOutline.h"
#include "ReplacePreview.h"
#include "SearchEngines.h"
#include "TSynEdit.h"
#include "TabDocuments.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringTokenizer>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The matches of engine in text (lines joined by "\n"); a line the engine gives up on
// is passed over.
void matchText(const QString& file, const QString& text, const TextSearchEngine& engine,
               QList<ProjectSearch::Match>& out) {
    int line = 0;
    for (const QStringView part : qTokenize(text, u'\n')) {
        ++line;
        const QString lineText = part.toString();
        try {
            // Matches runs to its end before the first append, so a line that throws adds no
            // partial results.
            for (const LineMatch& m : engine.Matches(lineText, 0, lineText.size()))
                out.append({file, line, int(m.start) + 1, lineText});
        } catch (const std::runtime_error&) {
        }
    }
}

} // namespace

ProjectSearch::ProjectSearch(ProjectOutline& project, TabDocuments& documents, QWidget* parent)
    : QDockWidget(QStringLiteral("Find in project"), parent), project_(project),
      documents_(documents) {
    // QMainWindow saves and restores a dock's place under its object name, so a changed name would
    // lose the saved place.
    setObjectName(QStringLiteral("ProjectSearch"));
    auto* body = new QWidget(this);
    field_ = new QLineEdit(body);
    field_->setObjectName(QStringLiteral("findInProject"));
    field_->setPlaceholderText(QStringLiteral("Text to find; Enter searches"));
    replaceField_ = new QLineEdit(body);
    replaceField_->setObjectName(QStringLiteral("replaceInProject"));
    replaceField_->setPlaceholderText(QStringLiteral("Replace with"));
    replaceButton_ = new QPushButton(QStringLiteral("Replace all in project…"), body);
    replaceButton_->setObjectName(QStringLiteral("replaceAllInProject"));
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
    auto* replaceRow = new QHBoxLayout;
    replaceRow->addWidget(replaceField_, 1);
    replaceRow->addWidget(replaceButton_);
    auto* options = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(regex_), static_cast<QWidget*>(matchCase_),
                       static_cast<QWidget*>(wholeWord_)})
        options->addWidget(w);
    options->addStretch(1);
    options->addWidget(summary_);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(field_);
    layout->addLayout(replaceRow);
    layout->addLayout(options);
    layout->addWidget(results_, 1);
    setWidget(body);
    hide();
    connect(field_, &QLineEdit::returnPressed, this, &ProjectSearch::Search);
    connect(replaceButton_, &QPushButton::clicked, this, &ProjectSearch::replaceAll);
    // A row's index in the tree is also its index in matches_. Sorting the tree, or adding rows
    // without adding to matches_, would open the wrong place.
    connect(results_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const qsizetype row = results_->indexOfTopLevelItem(item);
        if (row >= 0 && row < matches_.size())
            emit MatchActivated(matches_[row].file, matches_[row].line, matches_[row].column);
    });
}

// The worker's function holds this, so the thread has to end before the members go.
ProjectSearch::~ProjectSearch() {
    stop();
}

// An empty what keeps the text of the last search; it is selected so that typing replaces it.
void ProjectSearch::Start(const QString& what) {
    show();
    raise();
    if (!what.isEmpty())
        field_->setText(what);
    field_->setFocus();
    field_->selectAll();
}

ProjectSearch::Query ProjectSearch::query() const {
    return {field_->text(), regex_->isChecked(), matchCase_->isChecked(), wholeWord_->isChecked()};
}

QString ProjectSearch::Summary() const {
    return summary_->text();
}

QStringList ProjectSearch::projectFiles() {
    // This finishes the rebuild at once and holds up the window's thread. Search therefore waits
    // for the outline before it gets here, while Find and the plans accept the delay.
    if (project_.Busy())
        project_.Rebuild();
    QStringList files = project_.Files();
    // The .bib files of its folder.
    if (!project_.MainFile().isEmpty()) {
        const QDir folder = QFileInfo(project_.MainFile()).absoluteDir();
        // A .bib file the outline already lists is skipped, as it would otherwise be searched and
        // changed twice.
        for (const QString& name : folder.entryList({QStringLiteral("*.bib")}, QDir::Files))
            if (!files.contains(folder.absoluteFilePath(name)))
                files << folder.absoluteFilePath(name);
    }
    return files;
}

// Returns null with an empty error when there is nothing to search for, and with the engine's
// message when Prepare refuses the text. On success error is left as it was, so callers that test
// it must start with an empty string.
std::unique_ptr<TextSearchEngine> ProjectSearch::engine(const Query& query, QString* error) const {
    std::unique_ptr<TextSearchEngine> made;
    if (query.regex)
        made = std::make_unique<SynEditRegexSearch>();
    else
        made = std::make_unique<SynEditSearch>();
    QString message;
    if (query.what.isEmpty() ||
        !made->Prepare(query.what, query.matchCase, query.wholeWord, &message)) {
        if (error)
            *error = message;
        return nullptr;
    }
    return made;
}

// Searches to the end on the calling thread and leaves the result list, the summary and a running
// search alone. An unusable query gives an empty list.
QList<ProjectSearch::Match> ProjectSearch::Find(const Query& query) {
    QList<Match> found;
    const std::unique_ptr<TextSearchEngine> search = engine(query, nullptr);
    if (!search)
        return found;
    for (const QString& file : projectFiles())
        matchText(file, documents_.TextOf(file), *search, found);
    return found;
}

// False while Search still waits for the outline. True until the last batch is taken, even if the
// thread itself has already ended.
bool ProjectSearch::Searching() const {
    return worker_ != nullptr;
}

// The worker looks at the flag only between files, so the wait can last as long as one file takes.
// A cancelled worker posts no last batch, so its search sends no SearchDone.
void ProjectSearch::stop() {
    if (!worker_)
        return;
    cancel_->store(true);
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
}

void ProjectSearch::Search() {
    stop();
    // Batches posted before stop may still be in the event queue. The new number makes take drop
    // them, so that they do not land in the cleared list.
    const quint64 generation = ++generation_;
    results_->clear();
    matches_.clear();
    found_ = 0;
    // The query is read now, so editing the fields while the outline is rebuilt does not change
    // the search already asked for.
    const Query asked = query();
    // The files as the outline knows them; a rebuild under way is waited for, in slices.
    if (project_.Busy()) {
        summary_->setText(QStringLiteral("Searching…"));
        project_.Hurry();
        // The slot has to disconnect itself, but its connection is known only after connect
        // returns; the shared pointer lets it read the handle later. If another search started
        // meanwhile, the slot still disconnects but begins nothing.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(&project_, &ProjectOutline::Updated, this, [this, once, generation, asked] {
            disconnect(*once);
            if (generation == generation_)
                begin(generation, asked);
        });
        return;
    }
    begin(generation, asked);
}

// Expects no worker to be running, which Search ensures by calling stop before it raises the
// generation. A query without an engine ends here with SearchDone(0), so listeners hear of an end
// in this case too.
void ProjectSearch::begin(quint64 generation, const Query& query) {
    QString error;
    std::shared_ptr<const TextSearchEngine> search = engine(query, &error);
    if (!search) {
        summary_->setText(error);
        emit SearchDone(0);
        return;
    }
    const QStringList files = projectFiles();
    // Editors may be used only on the window's thread, so their texts, unsaved changes included,
    // are taken before the worker starts. The worker reads the other files from disk itself.
    QHash<QString, QString> open;
    for (const QString& file : files)
        if (const Document* document = documents_.Find(file))
            open.insert(file, document->Editor()->text());
    summary_->setText(QStringLiteral("Searching…"));
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    // The file list, texts, engine and flag are captured by value or shared pointer, so the worker
    // does not depend on members that a later search replaces.
    worker_ = QThread::create([this, generation, files, open, search, cancel = cancel_] {
        QList<Match> batch;
        bool sentAny = false;
        QElapsedTimer sent;
        sent.start();
        const auto post = [&](bool last) {
            // The batch is copied into the queued call before it is cleared, and take then runs on
            // the window's thread, where the widgets may be touched.
            QMetaObject::invokeMethod(
                this, [this, generation, batch, last] { take(generation, batch, last); },
                Qt::QueuedConnection);
            batch.clear();
            sentAny = true;
            sent.restart();
        };
        for (const QString& file : files) {
            if (cancel->load())
                return;
            const auto it = open.constFind(file);
            matchText(file, it != open.cend() ? *it : TabDocuments::TextOnDisk(file), *search,
                      batch);
            // The first matches go out at once so that the list fills early; later ones are
            // gathered for at least 50 ms, so that many small files do not flood the event queue.
            if (!batch.isEmpty() && (!sentAny || sent.elapsed() >= 50))
                post(false);
        }
        // Sent even when the batch is empty, since take ends the search only on the last one.
        post(true);
    });
    worker_->start();
}

void ProjectSearch::take(quint64 generation, const QList<Match>& batch, bool last) {
    if (generation != generation_)
        return;
    // The whole batch is counted before the listing limit applies, so the summary gives the true
    // total although the list stops at MaxListed.
    found_ += int(batch.size());
    QList<QTreeWidgetItem*> items;
    for (const Match& match : batch) {
        if (matches_.size() >= MaxListed)
            break;
        matches_.append(match);
        auto* item = new QTreeWidgetItem;
        item->setText(0, QFileInfo(match.file).fileName());
        item->setToolTip(0, match.file);
        item->setText(1, QString::number(match.line));
        item->setText(2, match.text.trimmed());
        items.append(item);
    }
    results_->addTopLevelItems(items);
    QString text = QStringLiteral("%1 matches").arg(found_);
    if (found_ > matches_.size())
        text += QStringLiteral(" (the first %1 listed)").arg(matches_.size());
    if (!last)
        text += QStringLiteral(", searching…");
    // After a replacement the summary reads, for example, "3 replacement(s) made; 0 matches". The
    // note stays through all batches of the search and is cleared with the last.
    summary_->setText(replaced_.isEmpty() ? text : replaced_ + QStringLiteral("; ") + text);
    if (last)
        replaced_.clear();
    // The worker is dropped before SearchDone goes out, so Searching() is already false for
    // whoever receives it.
    if (last) {
        stop(); // the thread has posted its last batch; it ends now
        emit SearchDone(found_);
    }
}

QList<ProjectReplace::FileChange>
ProjectSearch::PlanReplace(const Query& query, const QString& replacement, QString* error) {
    QList<ProjectReplace::FileChange> plan;
    const std::unique_ptr<TextSearchEngine> search = engine(query, error);
    if (!search)
        return plan;
    // The edit refers to the engine without owning it, so it must not leave this function.
    const ProjectReplace::LineEdit edit = ProjectReplace::Replacing(*search, replacement);
    for (const QString& file : projectFiles()) {
        try {
            ProjectReplace::FileChange change =
                ProjectReplace::Plan(file, documents_.TextOf(file), edit);
            if (!change.lines.isEmpty())
                plan.append(std::move(change));
        } catch (const std::runtime_error& e) {
            if (error)
                *error =
                    QFileInfo(file).fileName() + QStringLiteral(": ") + QString::fromUtf8(e.what());
            // One line the engine gives up on discards the whole plan, unlike a search, which
            // passes over the line: a partial plan would look like a complete one in the preview.
            return {};
        }
    }
    return plan;
}

QList<ProjectReplace::FileChange> ProjectSearch::PlanLabelRename(const QString& from,
                                                                 const QString& to) {
    QList<ProjectReplace::FileChange> plan;
    const ProjectReplace::LineEdit edit = ProjectReplace::RenamingLabel(from, to);
    for (const QString& file : projectFiles()) {
        ProjectReplace::FileChange change =
            ProjectReplace::Plan(file, documents_.TextOf(file), edit);
        if (!change.lines.isEmpty())
            plan.append(std::move(change));
    }
    return plan;
}

// Returns the replacements made, which is 0 for an empty plan and for a preview that is not
// accepted.
int ProjectSearch::Confirm(const QString& title, const QList<ProjectReplace::FileChange>& plan) {
    if (plan.isEmpty()) {
        summary_->setText(QStringLiteral("Nothing to change."));
        return 0;
    }
    ReplacePreview preview(title, plan, this);
    return preview.exec() == QDialog::Accepted ? Apply(plan) : 0;
}

int ProjectSearch::Apply(const QList<ProjectReplace::FileChange>& plan) {
    int made = 0;
    QStringList failures;
    for (const ProjectReplace::FileChange& change : plan) {
        // Looked up when applying, not when planning, so a file opened or closed since then still
        // goes the right way. Changes in a tab stay unsaved in its editor.
        if (Document* document = documents_.Find(change.file)) {
            const int changed = ProjectReplace::ApplyToEditor(*document->Editor(), change);
            // A plan counts replacements by file, not by line, so a file adds to the total only
            // when all its planned lines were changed. With 5 lines planned and 4 changed, it is
            // reported as 1 line left.
            if (changed == change.lines.size())
                made += change.replacements;
            else
                failures << QStringLiteral("%1: %2 line(s) changed since the preview were left")
                                .arg(change.file)
                                .arg(change.lines.size() - changed);
        } else {
            const QString error = ProjectReplace::ApplyToFile(change);
            if (error.isEmpty())
                made += change.replacements;
            else
                failures << change.file + QStringLiteral(" was not changed: ") + error;
        }
    }
    summary_->setText(QStringLiteral("%1 replacement(s) made").arg(made));
    if (!failures.isEmpty())
        MessageBoxes::Error(failures.join(QStringLiteral("\r\n")));
    // Writing a file that is in no tab changes no document, so the outline has to be told.
    project_.Schedule();
    return made;
}

void ProjectSearch::replaceAll() {
    QString error;
    const QList<ProjectReplace::FileChange> plan =
        PlanReplace(query(), replaceField_->text(), &error);
    // An empty search text gives no error and an empty plan, and so ends in Confirm with "Nothing
    // to change."
    if (!error.isEmpty()) {
        summary_->setText(error);
        return;
    }
    const int made = Confirm(QStringLiteral("Replace all in project"), plan);
    if (made > 0 && !field_->text().isEmpty()) {
        Search();
        // Set after Search, yet in time: take is called through the event queue and cannot run
        // before this function returns.
        replaced_ = QStringLiteral("%1 replacement(s) made").arg(made);
    }
}

int ProjectSearch::RenameLabel(const QString& from, const QString& to) {
    if (to.isEmpty() || to == from)
        return 0;
    // Braces end the argument, a comma separates keys in a list, and the others have a meaning of
    // their own in TeX, so such a name could not be read back as one key.
    if (to.contains(QRegularExpression(QStringLiteral("[{},\\\\%#\\s]")))) {
        MessageBoxes::Error(
            QStringLiteral("\"%1\" cannot be a label: it holds a space or one of { } , \\ % #.")
                .arg(to));
        return 0;
    }
    // The labels may be behind the text by the outline's pause, so they are brought up to date
    // before the new name is looked up. Taking a name already in use would merge two labels, and
    // their references could no longer be told apart.
    project_.Rebuild();
    if (project_.Labels().contains(to)) {
        MessageBoxes::Error(QStringLiteral("The project already has a label \"%1\".").arg(to));
        return 0;
    }
    return Confirm(QStringLiteral("Rename label"), PlanLabelRename(from, to));
}
