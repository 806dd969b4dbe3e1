#include "LivePreview.h"
#include "SettledRead.h"

#include "BuildResultsDock.h"
#include "BuildSession.h"
#include "Document.h"
#include "IncludeOnly.h"
#include "LiveShadow.h"
#include "PdfPane.h"
#include "PdfSplice.h"
#include "PdfView.h"
#include "PowerState.h"
#include "PrivateFolder.h"
#include "Programs.h"
#include "SyncTeXData.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TabDocuments.h"
#include "ToolCommands.h"
#include "WarmTeX.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>

namespace {

bool inside(const QString& file, const QString& folder) {
    return file.startsWith(folder + u'/');
}

// The chapter's pages (of the run of it alone, partPdf) in place of its old ones in the
// kept whole run, found by both runs' SyncTeX data, made the PDF shown; the kept run is
// checked to be the one kept first. Empty when done, else why not. data: the kept run's
// SyncTeX data, read once.
QString spliceChapter(LiveShadow& shadow, const QString& partPdf, const QString& source,
                      std::shared_ptr<SyncTeXData>& data) {
    const QString full = shadow.KeptPdf();
    QString error;
    if (!shadow.KeptIntact(PdfSplice::PageCount(full, &error)))
        return QStringLiteral("the kept whole run is not the one made");
    const SettledRead text = ReadFileSettled(source, 0, AuxCarry::MaxBytes);
    const int lines = text.ok ? int(text.bytes.count('\n')) + 1 : 0;
    if (!data)
        data = SyncTeXData::Open(full, &error);
    const auto partData = data ? SyncTeXData::Open(partPdf, &error) : nullptr;
    if (!partData)
        return QStringLiteral("the SyncTeX data cannot be read: %1").arg(error);
    const std::pair<int, int> none{0, 0};
    const auto [oldFirst, oldLast] = data->PagesOf(source, lines).value_or(none);
    const auto [nowFirst, nowLast] = partData->PagesOf(source, lines).value_or(none);
    if (oldFirst <= 0 || nowFirst <= 0)
        return QStringLiteral("the chapter's pages are not in the SyncTeX data");
    const PdfSplice::Pages pages{full, partPdf, oldFirst, oldLast, nowFirst, nowLast};
    const SyncTeXData::Splice splice{full, partPdf, oldFirst, oldLast, nowFirst, nowLast};
    const QString shown = shadow.ShownPdf();
    if (!PdfSplice::Write(pages, shown + QStringLiteral(".part"), &error))
        return error;
    if (!SyncTeXData::WriteSplice(shown, splice))
        return QStringLiteral("the spliced PDF's SyncTeX data could not be written");
    if (!shadow.ShowSpliced(error))
        return error;
    return {};
}

} // namespace

template <typename Work, typename Then> void LivePreview::offThread(Work work, Then then) {
    // One at a time and in order on the shadow folders' thread; the answer comes back to
    // the window's thread while this lives.
    files_->start([alive = QPointer<LivePreview>(this), work = std::move(work), then]() mutable {
        auto result = work();
        QMetaObject::invokeMethod(
            alive.data(),
            [alive, then, result = std::move(result)] {
                if (alive)
                    (alive.data()->*then)(result);
            },
            Qt::QueuedConnection);
    });
}

// The shadow folder made ready for a run (off the window's thread).
struct LivePreview::Launch {
    LiveShadow::Prepared prepared;
    QString part;     // the chapter that runs alone, or empty
    QString partFile; // its file
    QString whyNot;   // why it does not, when that is worth saying
    bool auxAtStart = false;
};

// What a run left, read (and spliced) off the window's thread.
struct LivePreview::Outcome {
    TeXLog::Result log;
    QStringList notes;
    bool made = false;
    bool shown = false;   // the pane has a new PDF to show
    QString spliceFailed; // why the chapter's pages could not be placed
    std::shared_ptr<SyncTeXData> fullData;
};

LivePreview::LivePreview(TabDocuments& documents, PdfPane& pane, BuildResultsDock& results,
                         TTeX& driver, QObject* parent)
    : QObject(parent), documents_(documents), pane_(pane), results_(results), driver_(driver),
      pause_(new QTimer(this)), limit_(new QTimer(this)), warm_(new WarmTeX(this)),
      files_(std::make_unique<QThreadPool>()) {
    files_->setMaxThreadCount(1);
    pause_->setSingleShot(true);
    pause_->setInterval(PauseMs);
    connect(pause_, &QTimer::timeout, this, &LivePreview::start);
    limit_->setSingleShot(true);
    limit_->setInterval(LimitMs);
    connect(limit_, &QTimer::timeout, this, [this] {
        if (run_ && run_->state() != QProcess::NotRunning) {
            timedOut_ = true;
            run_->kill();
        }
    });
    connect(&documents, &TabDocuments::TextChanged, this, [this](Document* document) {
        if (document)
            changed_.insert(document->FileName());
        schedule();
    });
}

LivePreview::~LivePreview() {
    // The window goes with its panes: a run ended now reports to nobody.
    if (run_) {
        run_->disconnect(this);
        run_->kill();
        run_->waitForFinished(2000);
    }
    files_->waitForDone();
}

QString LivePreview::ShadowFolder(const QString& mainFile) {
    return LiveShadow::FolderOf(mainFile);
}

bool LivePreview::WarmWaiting() const {
    return warm_->Waiting();
}

bool LivePreview::Running() const {
    return busy_ || awaitingWarm_ || (run_ && run_->state() != QProcess::NotRunning);
}

bool LivePreview::Idle() const {
    return !Running() && !asking_ && !again_ && !pause_->isActive();
}

void LivePreview::SetOn(bool on) {
    if (on == on_)
        return;
    on_ = on;
    if (on) {
        // Shadow folders of projects not previewed for a while go.
        files_->start([] {
            const PrivateFolder root(LiveShadow::Root(), QStringLiteral("live"));
            if (!root.IsOpen())
                return;
            const QDateTime oldest = QDateTime::currentDateTime().addDays(-KeepDays);
            for (const QFileInfo& folder :
                 QDir(root.Path()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (!folder.isSymLink() && folder.lastModified() < oldest)
                    QDir(folder.absoluteFilePath()).removeRecursively();
        });
        schedule();
        return;
    }
    pause_->stop();
    if (run_)
        run_->kill();
    results_.EndLive();
    if (awaitingWarm_) {
        warm_->disconnect(this);
        awaitingWarm_ = false;
        emit RunEnded(false);
    }
    warm_->End();
    changed_.clear();
    fullData_.reset();
    shadow_.reset();
    shownText_ = {};
    movesAtKey_.reset();
    // Switched off for this project: its shadow goes.
    if (const Document* current = documents_.Current())
        if (const QString main = current->ProjectMainFile(); !main.isEmpty()) {
            shadows_.remove(main);
            files_->start([folder = LiveShadow::FolderOf(main)] {
                const PrivateFolder shadow(LiveShadow::Root(),
                                           QStringLiteral("live/") + QFileInfo(folder).fileName());
                if (shadow.Clear())
                    QDir().rmdir(folder);
            });
        }
}

void LivePreview::schedule() {
    if (!on_)
        return;
    movesAtKey_ = pane_.View()->ReaderMoves();
    if (Running()) {
        stale_ = true;
        return;
    }
    pause_->start();
}

void LivePreview::start() {
    again_ = false;
    if (!on_ || Running() || asking_)
        return;
    // On battery the mode rests: the next pause in typing asks again.
    asking_ = true;
    PowerState::AskOnBattery([this, alive = QPointer<LivePreview>(this)](bool onBattery) {
        if (!alive)
            return;
        asking_ = false;
        if (onBattery) {
            results_.SayLive(QStringLiteral("resting while the computer runs on battery"));
            return;
        }
        run();
    });
}

void LivePreview::run() {
    if (!on_ || Running())
        return;
    const Document* current = documents_.Current();
    const QString main = current ? current->ProjectMainFile() : QString();
    if (main.isEmpty() || !QFileInfo(main).isFile())
        return;
    std::shared_ptr<LiveShadow>& shadow = shadows_[main];
    if (!shadow)
        shadow = std::make_shared<LiveShadow>(main);
    if (shadow_ != shadow) {
        fullData_.reset();
        shownText_ = {};
    }
    shadow_ = shadow;

    // The texts as they are now; the files are written off the window's thread.
    LiveShadow::Texts texts;
    const QString mainFolder = shadow->MainFolder();
    for (const Document* document : documents_.All()) {
        const QString file = document->FileName();
        if (file.isEmpty() || !inside(file, mainFolder))
            continue;
        const QString text = document->Editor()->text();
        texts.sources.append({file.mid(mainFolder.size() + 1), text.toUtf8()});
        if (file == main) {
            texts.mainText = text;
            texts.mainInTab = true;
        }
    }
    const QSet<QString> changed = changed_;
    stale_ = false;
    timedOut_ = false;
    busy_ = true;
    runText_ = QDateTime::currentDateTime();
    offThread(
        [shadow, texts, changed] {
            Launch ready;
            ready.prepared = shadow->Prepare(texts);
            if (!ready.prepared.error.isEmpty())
                return ready;
            // One \include'd chapter edited since the last whole run: that chapter alone.
            if (!ready.prepared.realBuildChanged && changed.size() == 1) {
                ready.part =
                    shadow->ChapterAlone(*changed.cbegin(), ready.prepared.mainText, ready.whyNot);
                ready.partFile = *changed.cbegin();
            }
            const QString job = ready.part.isEmpty() ? shadow->WholeJob() : shadow->PartJob();
            ready.auxAtStart =
                QFileInfo(shadow->Folder() + u'/' + job + QStringLiteral(".aux")).isFile();
            return ready;
        },
        &LivePreview::launch);
}

void LivePreview::launch(const Launch& ready) {
    busy_ = false;
    if (!on_) {
        emit RunEnded(false);
        return;
    }
    if (!ready.prepared.error.isEmpty()) {
        results_.SayLive(ready.prepared.error);
        emit RunEnded(false);
        return;
    }
    notes_ = ready.prepared.notes;
    if (!ready.whyNot.isEmpty())
        notes_ << ready.whyNot;
    mainText_ = ready.prepared.mainText;
    partName_ = ready.part;
    partSource_ = partName_.isEmpty() ? QString() : shadow_->CopyOf(ready.partFile);
    auxAtStart_ = ready.auxAtStart;
    runJob_ = partName_.isEmpty() ? shadow_->WholeJob() : shadow_->PartJob();
    const QString input =
        partName_.isEmpty() ? ready.prepared.wholeInput : runJob_ + QStringLiteral(".tex");

    // A run started ahead for this job and this preamble goes on from where it waits;
    // one still reading the preamble is waited for, which is sooner than a fresh run.
    if (const auto plan = warmPlan(); plan && plan->job == runJob_ && warm_->Ready(*plan)) {
        const QByteArray go = partName_.isEmpty()
                                  ? QByteArrayLiteral("\\relax")
                                  : QByteArrayLiteral("\\includeonly{") + partName_.toUtf8() + '}';
        if (!warm_->Waiting()) {
            awaitingWarm_ = true;
            const auto then = [this, go, input](bool waits) {
                warm_->disconnect(this);
                awaitingWarm_ = false;
                startRun(waits ? warm_->Go(go, this) : nullptr, input);
            };
            connect(warm_, &WarmTeX::NowWaiting, this, [then] { then(true); });
            connect(warm_, &WarmTeX::Gone, this, [then] { then(false); });
            return;
        }
        startRun(warm_->Go(go, this), input);
        return;
    }
    // A run started ahead for another preamble or job would write beside this one.
    warm_->End();
    startRun(nullptr, input);
}

void LivePreview::startRun(QProcess* warmRun, const QString& input) {
    if (!on_) {
        if (warmRun)
            warmRun->kill();
        emit RunEnded(false);
        return;
    }
    QProcess* run = warmRun;
    if (!run) {
        const ToolCommand command = engineCommand(runJob_, input);
        ProgramStart start;
        start.commandLine = command.text;
        start.arguments = command.arguments;
        start.workDir = shadow_->Folder();
        start.environment = environment();
        start.shown = false;
        start.quiet = true;
        start.privateRun = true;
        run = NewProcess(start, this);
        if (!run) {
            // No such program: the run ends as one that could not be started.
            run_ = nullptr;
            QMetaObject::invokeMethod(this, &LivePreview::finished, Qt::QueuedConnection);
            return;
        }
    }
    connect(run, &QProcess::finished, this, &LivePreview::finished);
    connect(run, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finished();
    });
    run_ = run;
    limit_->start();
    runClock_.start();
    if (run->state() == QProcess::NotRunning)
        run->start();
}

QProcessEnvironment LivePreview::environment() const {
    QProcessEnvironment env = driver_.ToolEnvironment();
    // The project's own files are found in its folder; TeX writes only here.
    env.insert(QStringLiteral("TEXINPUTS"), QStringLiteral(".:") + shadow_->MainFolder() + u':' +
                                                env.value(QStringLiteral("TEXINPUTS")));
    env.insert(QStringLiteral("openout_any"), QStringLiteral("p"));
    return env;
}

ToolCommand LivePreview::engineCommand(const QString& job, const QString& input) const {
    // The build menu's engine command, run as a background job: no shell escape on
    // every pause in typing, no stop at an error, its own job name. It yields to other
    // work only while the writer is not waiting for it (the window is not in front).
    EngineRun engine;
    engine.isTeXLive = true; // the pane reads the SyncTeX data it writes
    engine.syncTeX = true;
    engine.shellEscape = false;
    engine.nonstop = true;
    engine.jobName = job;
    engine.input = input;
    const ToolCommand command = XeLaTeXCommand(engine);
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        return command;
    return {QStringLiteral("nice"),
            QStringList{QStringLiteral("-n"), QStringLiteral("10"), command.program} +
                command.arguments,
            QString()};
}

std::optional<WarmTeX::Plan> LivePreview::warmPlan() const {
    if (!shadow_)
        return std::nullopt;
    const QString& text = mainText_;
    const qsizetype begin = text.indexOf(QStringLiteral("\\begin{document}"));
    if (begin < 0)
        return std::nullopt;
    // The next run is most likely of a chapter alone where there are chapters and a
    // whole run to splice them into; else of the whole document.
    const bool chapters = shadow_->KeptPages() > 0 && !IncludeOnly::Included(text).isEmpty();
    WarmTeX::Plan plan;
    plan.folder = shadow_->Folder();
    plan.job = chapters ? shadow_->PartJob() : shadow_->WholeJob();
    plan.preamble = text.left(chapters ? begin : LiveShadow::ReadAheadEnd(text));
    plan.body = chapters ? shadow_->PartBody() : shadow_->MainName();
    plan.environment = environment();
    const ToolCommand command = engineCommand(plan.job, QString());
    plan.program = command.program;
    plan.arguments = command.arguments.mid(0, command.arguments.size() - 1); // the input goes
    return plan;
}

bool LivePreview::ShowPlace(const Document& document, int line, int column) {
    if (!on_ || !shadow_ || document.ProjectMainFile() != shadow_->MainFile() ||
        shownText_.isNull())
        return false;
    const QString copy = shadow_->CopyOf(document.FileName());
    if (copy.isEmpty())
        return false;
    pane_.SetSourceFolders(shadow_->Folder(), shadow_->MainFolder());
    pane_.Show(shadow_->ShownPdf(), copy, line, column);
    return true;
}

QList<TeXLog::Entry> LivePreview::realEntries(const QList<TeXLog::Entry>& entries) const {
    QList<TeXLog::Entry> real = entries;
    const QString folder = shadow_->Folder();
    for (TeXLog::Entry& entry : real)
        if (inside(entry.file, folder))
            entry.file = shadow_->MainFolder() + entry.file.mid(folder.size());
    return real;
}

void LivePreview::finished() {
    limit_->stop();
    QProcess* run = run_;
    run_ = nullptr;
    if (run)
        run->deleteLater();
    if (!on_) { // ended because the mode was switched off: nothing to say
        emit RunEnded(false);
        return;
    }
    busy_ = true;
    const bool timedOut = timedOut_;
    const QString job = runJob_;
    const bool part = !partName_.isEmpty();
    const QString source = partSource_;
    offThread(
        [shadow = shadow_, timedOut, job, part, source, data = fullData_]() mutable {
            Outcome outcome;
            outcome.log = shadow->ReadLog(job, outcome.notes);
            outcome.made = shadow->Made(job);
            const bool good =
                !timedOut && outcome.made && outcome.log.count(TeXLog::Kind::Error) == 0;
            QString error;
            if (good && !part) {
                // The whole document: kept as the one chapters are spliced into, and shown.
                const int pages = PdfSplice::PageCount(
                    shadow->Folder() + u'/' + job + QStringLiteral(".pdf"), &error);
                outcome.shown = shadow->KeepWhole(pages, error);
                if (!outcome.shown)
                    outcome.notes
                        << QStringLiteral("The live run's PDF cannot be read: %1").arg(error);
                data.reset();
            } else if (good) {
                outcome.spliceFailed = spliceChapter(
                    *shadow, shadow->Folder() + u'/' + job + QStringLiteral(".pdf"), source, data);
                outcome.shown = outcome.spliceFailed.isEmpty();
                if (!outcome.shown)
                    data.reset();
            }
            outcome.fullData = std::move(data);
            return outcome;
        },
        &LivePreview::concluded);
}

void LivePreview::concluded(const Outcome& outcome) {
    busy_ = false;
    fullData_ = outcome.fullData;
    if (!on_) {
        emit RunEnded(false);
        return;
    }
    TeXLog::Result result = outcome.log;
    result.entries = realEntries(result.entries);
    const bool asksForRerun = result.rerunNeeded;
    // A first run without the real build's files knows no references yet: its
    // complaints about them are not the writer's.
    if (!auxAtStart_)
        result.entries.removeIf(
            [](const TeXLog::Entry& entry) { return TeXLog::FromMissingAux(entry); });
    QStringList notes = notes_ + outcome.notes;
    if (timedOut_)
        notes << QStringLiteral("The live run took longer than %1 s and was ended.")
                     .arg(LimitMs / 1000);
    if (!outcome.spliceFailed.isEmpty()) {
        // The chapter's pages cannot be placed: the whole document runs now, and until
        // it has, the pane says what it shows.
        shadow_->DropKept();
        changed_.insert(QString());
        notes << QStringLiteral("The chapter's pages could not be placed (%1); the whole "
                                "document runs now.")
                     .arg(outcome.spliceFailed);
    }
    QString status;
    if (!outcome.shown && !shownText_.isNull())
        status = QStringLiteral("showing the text of %1, a newer run failed: %2")
                     .arg(QLocale().toString(shownText_.time(), QLocale::LongFormat),
                          outcome.spliceFailed.isEmpty() ? BuildResultsDock::Summary(result)
                                                         : outcome.spliceFailed);
    else if (!outcome.shown)
        status = QStringLiteral("nothing to show yet, the run failed: %1")
                     .arg(outcome.spliceFailed.isEmpty() ? BuildResultsDock::Summary(result)
                                                         : outcome.spliceFailed);
    results_.ShowLive(result, notes.join(u' '), status);
    if (outcome.shown) {
        shownText_ = runText_;
        if (partName_.isEmpty())
            changed_.clear();
    }
    // Contents, references or citations not settled yet: the whole document again.
    const bool rerun = outcome.shown && partName_.isEmpty() && asksForRerun && reruns_ < MaxReruns;
    reruns_ = rerun ? reruns_ + 1 : 0;
    ended(outcome.shown);
    if (!outcome.spliceFailed.isEmpty() || rerun) {
        again_ = true;
        QTimer::singleShot(0, this, &LivePreview::start);
    }
    // The kept whole run's SyncTeX data is read now, while the writer reads, so that the
    // first chapter run after it does not wait for it.
    if (outcome.shown && partName_.isEmpty() && !fullData_ &&
        !IncludeOnly::Included(mainText_).isEmpty())
        offThread(
            [shadow = shadow_] {
                return std::make_pair(shadow, std::shared_ptr<SyncTeXData>(
                                                  SyncTeXData::Open(shadow->KeptPdf(), nullptr)));
            },
            &LivePreview::keptDataRead);
}

void LivePreview::keptDataRead(
    const std::pair<std::shared_ptr<LiveShadow>, std::shared_ptr<SyncTeXData>>& read) {
    const auto& [shadow, data] = read;
    if (shadow_ == shadow && !fullData_ && shadow->KeptPages() > 0)
        fullData_ = data;
}

void LivePreview::RealBuildEnded(BuildSession* session) {
    if (!on_ || !shadow_ || session->MainFile() != shadow_->MainFile())
        return;
    const QFileInfo pdf(session->PdfFile());
    if (!pdf.isFile() || pdf.lastModified() < session->Started())
        return;
    shownText_ = {}; // the live PDF is no longer what is shown
    const Document* current = documents_.Current();
    if (current && current->ProjectMainFile() == session->MainFile())
        pane_.Show(pdf.absoluteFilePath(), current->FileName(), current->Editor()->CaretY(),
                   current->Editor()->CaretX());
    else
        pane_.Show(pdf.absoluteFilePath(), QString(), 0, 0);
}

void LivePreview::ended(bool good) {
    if (good)
        pause_->setInterval(runClock_.elapsed() <= QuickRunMs ? ShortPauseMs : PauseMs);
    // The next run of a chapter alone starts now, up to its body.
    if (on_)
        if (const auto plan = warmPlan(); plan && !warm_->Ready(*plan))
            warm_->Start(*plan);
    if (good && on_) {
        pane_.SetSourceFolders(shadow_->Folder(), shadow_->MainFolder());
        const Document* current = documents_.Current();
        const bool moved = movesAtKey_ && pane_.View()->ReaderMoves() != *movesAtKey_;
        if (!current || moved ||
            !ShowPlace(*current, current->Editor()->CaretY(), current->Editor()->CaretX()))
            pane_.Show(shadow_->ShownPdf(), QString(), 0, 0);
    }
    emit RunEnded(good);
    if (stale_)
        pause_->start();
}
