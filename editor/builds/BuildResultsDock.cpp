/*
 * Lists the errors and warnings of a build, or of the live preview, and reports the outcome
 * through RunEnded. During a run, output picks error lines out of the text as it arrives; at the
 * end, finished replaces them with the entries parsed from the log. The private show is the one
 * place that sets entries_ and the list, which keeps row and entry index equal. liveSaid_ records
 * that the last message came from the live preview, so that EndLive does not wipe a build's
 * result.
 */
#include "BuildResultsDock.h"
#include "SettledRead.h"

#include "BuildSession.h"
#include "BuildSessions.h"
#include "ErrorHints.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString kindName(TeXLog::Kind kind) {
    switch (kind) {
    case TeXLog::Kind::Error:
        return QStringLiteral("Error");
    case TeXLog::Kind::Warning:
        return QStringLiteral("Warning");
    case TeXLog::Kind::BadBox:
        return QStringLiteral("Bad box");
    }
    return {};
}

} // namespace

BuildResultsDock::BuildResultsDock(QWidget* parent)
    : QDockWidget(QStringLiteral("Build results"), parent) {
    // QMainWindow::saveState and restoreState recognise a dock by its object name.
    setObjectName(QStringLiteral("BuildResultsDock"));
    auto* body = new QWidget(this);
    list_ = new QTreeWidget(body);
    list_->setObjectName(QStringLiteral("results"));
    list_->setColumnCount(4);
    list_->setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("File"), QStringLiteral("Line"),
                            QStringLiteral("Message")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 70);
    list_->setColumnWidth(1, 110);
    list_->setColumnWidth(2, 40);
    // Room for a message beside the console, which keeps the rest.
    list_->setMinimumWidth(460);
    note_ = new QLabel(body);
    note_->setObjectName(QStringLiteral("note"));
    note_->setWordWrap(true);
    note_->hide();
    endRun_ = new QPushButton(QStringLiteral("End the run"), body);
    endRun_->setObjectName(QStringLiteral("endRun"));
    endRun_->setToolTip(QStringLiteral("Ends TeX at its prompt, as typing x does"));
    endRun_->hide();
    auto* bar = new QHBoxLayout;
    bar->addWidget(note_, 1);
    bar->addWidget(endRun_);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(list_);
    setWidget(body);
    hide();

    connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // Activating a hint acts on the entry above it. The row then serves as index into
        // entries_, which holds because show makes one top-level item per entry, in order.
        if (item->parent()) // the hint under an entry
            item = item->parent();
        const qsizetype row = list_->indexOfTopLevelItem(item);
        if (row >= 0 && row < entries_.size())
            emit EntryActivated(entries_[row].file, entries_[row].line);
    });
    connect(endRun_, &QPushButton::clicked, this, [this] {
        if (session_)
            session_->EndRun();
    });
}

void BuildResultsDock::Follow(BuildSessions& sessions) {
    connect(&sessions, &BuildSessions::RunStarted, this, &BuildResultsDock::runStarted);
    connect(&sessions, &BuildSessions::RunOutput, this, &BuildResultsDock::output);
    connect(&sessions, &BuildSessions::RunFinished, this, &BuildResultsDock::finished);
}

// Shows the note at once and keeps it in addedNote_, so that finished can repeat it beside the
// run's own notes. The same note again, while visible, changes nothing.
void BuildResultsDock::AddNote(const QString& note) {
    if (addedNote_ == note && note_->isVisible())
        return;
    addedNote_ = note;
    note_->setText(note);
    note_->show();
    // Named in full because this class has its own show(entries), which hides the inherited one.
    QDockWidget::show();
}

// Errors decide the wording and warnings are then left out: 1 error with 3 warnings gives "Build
// failed: 1 error", no errors with 1 warning gives "Built: 1 warning".
QString BuildResultsDock::Summary(const TeXLog::Result& result) {
    const int errors = result.count(TeXLog::Kind::Error);
    if (errors > 0)
        return QStringLiteral("Build failed: %1 error%2")
            .arg(errors)
            .arg(errors == 1 ? QString() : QStringLiteral("s"));
    const int warnings = result.count(TeXLog::Kind::Warning);
    return QStringLiteral("Built: %1 warning%2")
        .arg(warnings)
        .arg(warnings == 1 ? QString() : QStringLiteral("s"));
}

// Makes session the one whose output and end are listened to, and empties the list. addedNote_ is
// left as it is: a note added before the run is hidden here and comes back when the run finishes.
void BuildResultsDock::runStarted(BuildSession* session) {
    session_ = session;
    partialLine_.clear();
    note_->hide();
    endRun_->hide();
    emit RunStarting();
    show({});
}

void BuildResultsDock::output(BuildSession* session, const QString& text) {
    // Output of a run that has since been replaced by another is ignored.
    if (session != session_)
        return;
    // Text arrives in pieces that may end inside a line. From "x\ny\nz" the lines x and y are
    // examined and z waits for the rest, so an error line cut in two is still recognised, and
    // once.
    partialLine_ += text;
    const qsizetype end = partialLine_.lastIndexOf(u'\n');
    if (end < 0)
        return;
    const QStringList lines = partialLine_.left(end).split(u'\n');
    partialLine_ = partialLine_.mid(end + 1);
    QList<TeXLog::Entry> found = entries_;
    for (const QString& line : lines) {
        if (const auto error = TeXLog::FileLineError(line.trimmed(), session->WorkDir()))
            found.append(*error);
    }
    // found began as a copy of entries_, so a different size means that a new error was seen. The
    // list is rebuilt just then, not at each piece of output.
    if (found.size() != entries_.size()) {
        show(found);
        // After an error TeX may be waiting at its prompt, which this button ends.
        endRun_->show();
        QDockWidget::show();
        raise();
        emit ErrorWhileRunning();
    }
}

void BuildResultsDock::finished(BuildSession* session) {
    if (session != session_)
        return;
    endRun_->hide();
    // Only a regular file is read, never waited on (the project's folder may hold a
    // FIFO in its place).
    const SettledRead log = ReadFileSettled(session->LogFile(), 0, MaxLogBytes);
    TeXLog::Result result;
    if (log.ok)
        result = TeXLog::Parse(log.bytes, session->WorkDir());
    // Replaces what output collected, so an error seen during the run and found again in the log
    // is listed once.
    show(result.entries);

    QStringList notes;
    const QFileInfo pdf(session->PdfFile());
    // A PDF last changed before the run started is not this run's work, though the viewer can
    // still show it.
    if (result.count(TeXLog::Kind::Error) > 0 &&
        (!pdf.exists() || pdf.lastModified() < session->Started()))
        notes << (pdf.exists() ? QStringLiteral("The PDF was not made anew: the viewer shows the "
                                                "PDF of an earlier run.")
                               : QStringLiteral("No PDF was made."));
    if (result.rerunNeeded)
        notes << QStringLiteral("References or citations are not resolved yet: Finalize (F8) "
                                "runs XeLaTeX as often as they need.");
    // The exchange empties addedNote_, so the note is said for this run and not repeated after the
    // next.
    if (!addedNote_.isEmpty())
        notes << std::exchange(addedNote_, QString());
    note_->setText(notes.join(u' '));
    note_->setVisible(!notes.isEmpty());
    // A build with nothing to say beyond warnings stays out of the way: the status bar
    // says how it went.
    if (result.count(TeXLog::Kind::Error) > 0 || !notes.isEmpty())
        QDockWidget::show();
    // The message is now the build's own, so a later EndLive leaves it alone.
    liveSaid_ = false;
    emit RunEnded(Summary(result));
}

void BuildResultsDock::ShowLive(const TeXLog::Result& result, const QString& note,
                                const QString& status) {
    // A build of the user's own under way keeps the panel.
    if (session_ && session_->Running())
        return;
    endRun_->hide();
    show(result.entries);
    // A given status comes first, then the presence of errors; "up to date" remains when neither
    // applies. A status "paused" would read "Live preview: paused."
    const QString live = QStringLiteral("Live preview: ") +
                         (!status.isEmpty() ? status + u'.'
                          : result.count(TeXLog::Kind::Error) > 0
                              ? QStringLiteral("the PDF shown is the last one without errors.")
                              : QStringLiteral("up to date."));
    note_->setText(note.isEmpty() ? live : live + u' ' + note);
    note_->show();
    // A clean result updates the list without opening a panel the user has closed.
    if (result.count(TeXLog::Kind::Error) > 0 || !note.isEmpty())
        QDockWidget::show();
    liveSaid_ = true;
    emit RunEnded(QStringLiteral("Live: ") + (status.isEmpty() ? Summary(result) : status));
}

// Changes the note and the status text; the list keeps its entries and a hidden panel stays
// hidden.
void BuildResultsDock::SayLive(const QString& why) {
    note_->setText(QStringLiteral("Live preview: ") + why);
    note_->show();
    liveSaid_ = true;
    emit RunEnded(QStringLiteral("Live: ") + why);
}

void BuildResultsDock::EndLive() {
    if (!liveSaid_)
        return;
    liveSaid_ = false;
    note_->hide();
    // The empty text takes the live message back from whoever shows it.
    emit RunEnded(QString());
}

// Rebuilds the list from scratch and tells listeners, also when entries is empty, so they can drop
// what they showed.
void BuildResultsDock::show(const QList<TeXLog::Entry>& entries) {
    entries_ = entries;
    list_->clear();
    QList<QTreeWidgetItem*> items;
    for (const TeXLog::Entry& entry : entries) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, kindName(entry.kind));
        item->setText(1, QFileInfo(entry.file).fileName());
        item->setToolTip(1, entry.file);
        // The cell stays blank for an entry without a line, rather than showing 0.
        item->setText(2, entry.line > 0 ? QString::number(entry.line) : QString());
        item->setText(3, entry.message);
        item->setToolTip(3, entry.message);
        // What the error means, in plain words, under it.
        const QString hint = entry.kind == TeXLog::Kind::Error
                                 ? ErrorHints::For(entry.message, ErrorHints::UserReadsKorean())
                                 : QString();
        if (!hint.isEmpty()) {
            // Made as a child of the entry's item, so it takes no top-level row and the match
            // between rows and entries_ holds.
            auto* explanation = new QTreeWidgetItem(item);
            explanation->setText(3, hint);
            explanation->setToolTip(3, hint);
            // Without the selectable flag the hint cannot be selected like a result of its own.
            explanation->setFlags(Qt::ItemIsEnabled);
            QFont italic = explanation->font(3);
            italic.setItalic(true);
            explanation->setFont(3, italic);
            explanation->setForeground(3, QColor(0x55, 0x55, 0x55));
        }
        items.append(item);
    }
    // Added in one call, which spares the view an update per row.
    list_->addTopLevelItems(items);
    // Has to follow the adding. The root is not decorated, so a closed entry would show no arrow
    // to open its hint with.
    list_->expandAll();
    emit ResultsChanged(entries_);
}
