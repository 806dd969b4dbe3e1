#include "LivePreview.h"

#include "AuxCarry.h"
#include "BuildResultsDock.h"
#include "Document.h"
#include "IncludeOnly.h"
#include "PdfPane.h"
#include "PdfView.h"
#include "PowerState.h"
#include "SyncTeXData.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TabDocuments.h"
#include "ToolCommands.h"
#include "WarmTeX.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

namespace {

// The part of a run's name that keeps a live run's output apart from the good one.
const QString RunSuffix = QStringLiteral("-live");
// A run of one chapter alone, and the last whole run's PDF it is spliced into.
const QString PartSuffix = QStringLiteral("-livepart");
const QString FullSuffix = QStringLiteral("-livefull");

bool inside(const QString& file, const QString& folder) {
    return file.startsWith(folder + u'/');
}

} // namespace

LivePreview::LivePreview(TabDocuments& documents, PdfPane& pane, BuildResultsDock& results,
                         TTeX& driver, QObject* parent)
    : QObject(parent), documents_(documents), pane_(pane), results_(results), driver_(driver),
      pause_(new QTimer(this)), limit_(new QTimer(this)), warm_(new WarmTeX(this)) {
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
}

QString LivePreview::ShadowRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Ravolt/live");
}

QString LivePreview::ShadowFolder(const QString& mainFile) {
    const QByteArray hash =
        QCryptographicHash::hash(mainFile.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return ShadowRoot() + u'/' + QString::fromLatin1(hash);
}

bool LivePreview::WarmWaiting() const {
    return warm_->Waiting();
}

bool LivePreview::Running() const {
    return splicing_ || (run_ && run_->state() != QProcess::NotRunning);
}

void LivePreview::SetOn(bool on) {
    if (on == on_)
        return;
    on_ = on;
    if (on) {
        removeOldShadows();
        schedule();
        return;
    }
    pause_->stop();
    if (run_)
        run_->kill();
    results_.EndLive();
    warm_->End();
    changed_.clear();
    fullData_.reset();
    carry_.reset();
    main_.clear();
    movesAtKey_.reset();
    // Switched off for this project: its shadow goes.
    if (const Document* current = documents_.Current())
        if (const QString main = current->ProjectMainFile(); !main.isEmpty())
            QDir(ShadowFolder(main)).removeRecursively();
}

void LivePreview::removeOldShadows() {
    const QDateTime oldest = QDateTime::currentDateTime().addDays(-KeepDays);
    for (const QFileInfo& folder :
         QDir(ShadowRoot()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (folder.lastModified() < oldest)
            QDir(folder.absoluteFilePath()).removeRecursively();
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

bool LivePreview::writeSources(const QString& mainFolder, const QString& shadow) {
    // Copies of tabs closed since the last run would hide the files themselves.
    for (const QString& old : written_)
        QFile::remove(shadow + u'/' + old);
    written_.clear();
    for (const Document* document : documents_.All()) {
        const QString file = document->FileName();
        if (file.isEmpty() || !inside(file, mainFolder))
            continue;
        const QString relative = file.mid(mainFolder.size() + 1);
        const QString target = shadow + u'/' + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write(document->Editor()->text().toUtf8());
        if (!out.commit())
            return false;
        written_.append(relative);
    }
    return true;
}

void LivePreview::start() {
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
    const QFileInfo info(main);
    const QString job = info.completeBaseName() + RunSuffix;
    mainFolder_ = info.absolutePath();
    shadow_ = ShadowFolder(main);
    if (main != main_) {
        written_.clear();
        main_ = main;
        carry_ = std::make_unique<AuxCarry>(main, shadow_, job);
    }
    QDir().mkpath(shadow_);
    // Folders below the project's, for the aux files of \include.
    QDirIterator folders(mainFolder_, QDir::Dirs | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    for (int count = 0; folders.hasNext() && count < 200; ++count)
        QDir().mkpath(shadow_ + u'/' + folders.next().mid(mainFolder_.size() + 1));
    if (!writeSources(mainFolder_, shadow_))
        return;
    const bool realBuildChanged = carry_->Refresh() > 0;
    const QString base = info.completeBaseName();
    // One \include'd chapter edited since the last whole run: that chapter alone.
    partName_ = realBuildChanged ? QString() : chapterAlone(base);
    QString input = main.mid(mainFolder_.size() + 1);
    QString runJob = job;
    if (!partName_.isEmpty()) {
        runJob = base + PartSuffix;
        input = runJob + QStringLiteral(".tex");
        // The whole run's references, contents and page numbers to start from.
        for (const QString& extension : AuxCarry::JobExtensions()) {
            const QString from = shadow_ + u'/' + job + u'.' + extension;
            const QString to = shadow_ + u'/' + runJob + u'.' + extension;
            QFile::remove(to);
            if (QFileInfo::exists(from))
                QFile::copy(from, to);
        }
    }
    auxAtStart_ = QFileInfo::exists(shadow_ + u'/' + runJob + QStringLiteral(".aux"));
    runJob_ = runJob;
    stale_ = false;
    timedOut_ = false;

    QProcess* run = nullptr;
    if (!partName_.isEmpty()) {
        // A run waiting after the preamble goes on with the body as it is now.
        if (const auto plan = warmPlan(); plan && warm_->Ready(*plan)) {
            const QString text = mainText();
            QSaveFile body(warm_->BodyFile());
            if (body.open(QIODevice::WriteOnly)) {
                body.write(text.mid(text.indexOf(QStringLiteral("\\begin{document}"))).toUtf8());
                if (body.commit())
                    run = warm_->Go(QByteArrayLiteral("\\includeonly{") + partName_.toUtf8() + '}',
                                    this);
            }
        }
    }
    if (!run) {
        const ToolCommand command = engineCommand(runJob, input);
        run = new QProcess(this);
        run->setProcessEnvironment(environment());
        run->setWorkingDirectory(shadow_);
        run->setProgram(command.program);
        run->setArguments(command.arguments);
        run->setStandardInputFile(QProcess::nullDevice());
        run->setStandardOutputFile(QProcess::nullDevice());
        run->setStandardErrorFile(QProcess::nullDevice());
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
    env.insert(QStringLiteral("TEXINPUTS"),
               QStringLiteral(".:") + mainFolder_ + u':' + env.value(QStringLiteral("TEXINPUTS")));
    env.insert(QStringLiteral("openout_any"), QStringLiteral("p"));
    return env;
}

ToolCommand LivePreview::engineCommand(const QString& job, const QString& input) const {
    // The build menu's engine command, run as a background job: no shell escape on
    // every pause in typing, no stop at an error, its own job name, a lower priority.
    EngineRun engine;
    engine.isTeXLive = true; // the pane reads the SyncTeX data it writes
    engine.syncTeX = true;
    engine.shellEscape = false;
    engine.nonstop = true;
    engine.jobName = job;
    engine.input = input;
    const ToolCommand command = XeLaTeXCommand(engine);
    return {QStringLiteral("nice"),
            QStringList{QStringLiteral("-n"), QStringLiteral("10"), command.program} +
                command.arguments,
            QString()};
}

std::optional<WarmTeX::Plan> LivePreview::warmPlan() const {
    if (main_.isEmpty() || !QFileInfo::exists(shadow_ + u'/' + QFileInfo(main_).completeBaseName() +
                                              FullSuffix + QStringLiteral(".pdf")))
        return std::nullopt;
    const QString text = mainText();
    const qsizetype begin = text.indexOf(QStringLiteral("\\begin{document}"));
    if (begin < 0 || IncludeOnly::Included(text).isEmpty())
        return std::nullopt;
    WarmTeX::Plan plan;
    plan.folder = shadow_;
    plan.job = QFileInfo(main_).completeBaseName() + PartSuffix;
    plan.preamble = text.left(begin);
    plan.environment = environment();
    const ToolCommand command = engineCommand(plan.job, QString());
    plan.program = command.program;
    plan.arguments = command.arguments.mid(0, command.arguments.size() - 1); // the input goes
    return plan;
}

QString LivePreview::mainText() const {
    if (const Document* open = documents_.Find(main_))
        return open->Editor()->text();
    QFile file(main_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString LivePreview::chapterAlone(const QString& base) {
    // qpdf splices the chapter's pages in.
    if (changed_.size() != 1 || QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
        return {};
    const QString file = *changed_.cbegin();
    const QString full = shadow_ + u'/' + base + FullSuffix;
    if (!inside(file, mainFolder_) || !QFileInfo::exists(full + QStringLiteral(".pdf")) ||
        !QFileInfo::exists(full + QStringLiteral(".synctex")))
        return {};
    const QString text = mainText();
    const QString name =
        IncludeOnly::NameOf(IncludeOnly::Included(text), file.mid(mainFolder_.size() + 1));
    if (name.isEmpty())
        return {};
    const QString only = IncludeOnly::Only(text, name);
    if (only.isEmpty())
        return {};
    QSaveFile out(shadow_ + u'/' + base + PartSuffix + QStringLiteral(".tex"));
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(only.toUtf8());
    if (!out.commit())
        return {};
    partSource_ = shadowCopy(file);
    return name;
}

QString LivePreview::livePdf() const {
    return shadow_ + u'/' + QFileInfo(main_).completeBaseName() + QStringLiteral(".pdf");
}

QString LivePreview::shadowCopy(const QString& file) const {
    if (main_.isEmpty() || !inside(file, mainFolder_))
        return {};
    return shadow_ + file.mid(mainFolder_.size());
}

bool LivePreview::ShowPlace(const Document& document, int line, int column) {
    if (!on_ || document.ProjectMainFile() != main_ || !QFileInfo::exists(livePdf()))
        return false;
    const QString copy = shadowCopy(document.FileName());
    if (copy.isEmpty())
        return false;
    pane_.SetSourceFolders(shadow_, mainFolder_);
    pane_.Show(livePdf(), copy, line, column);
    return true;
}

QList<TeXLog::Entry> LivePreview::realEntries(const QList<TeXLog::Entry>& entries) const {
    QList<TeXLog::Entry> real = entries;
    for (TeXLog::Entry& entry : real)
        if (inside(entry.file, shadow_))
            entry.file = mainFolder_ + entry.file.mid(shadow_.size());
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
    const QString base = shadow_ + u'/' + QFileInfo(main_).completeBaseName();
    const QString job = shadow_ + u'/' + runJob_;
    QFile log(job + QStringLiteral(".log"));
    TeXLog::Result result;
    if (log.open(QIODevice::ReadOnly))
        result = TeXLog::Parse(log.readAll(), shadow_);
    result.entries = realEntries(result.entries);
    // A first run without the real build's files knows no references yet: its
    // complaints about them are not the writer's.
    if (!auxAtStart_)
        result.entries.removeIf(
            [](const TeXLog::Entry& entry) { return TeXLog::FromMissingAux(entry); });
    const bool made = QFileInfo::exists(job + QStringLiteral(".pdf"));
    const bool good = !timedOut_ && made && result.count(TeXLog::Kind::Error) == 0;
    QString note;
    if (timedOut_)
        note =
            QStringLiteral("The live run took longer than %1 s and was ended.").arg(LimitMs / 1000);
    results_.ShowLive(result, note);
    if (!good) {
        ended(false);
        return;
    }
    if (!partName_.isEmpty()) {
        splice(base);
        return;
    }
    // The whole document: kept as the one chapters are spliced into, and shown.
    const QString full = base + FullSuffix;
    for (const QString& ext : {QStringLiteral(".pdf"), QStringLiteral(".synctex")}) {
        QFile::remove(full + ext);
        QFile::rename(job + ext, full + ext);
        QFile::remove(base + ext);
        QFile::copy(full + ext, base + ext);
    }
    QFile::remove(SyncTeXData::SpliceFile(base + QStringLiteral(".pdf")));
    fullData_.reset();
    changed_.clear();
    ended(true);
}

void LivePreview::splice(const QString& base) {
    // Off the window's thread: the pages of the chapter in both runs (from their
    // SyncTeX data), then qpdf puts the new pages in place of the old.
    splicing_ = true;
    const QString full = base + FullSuffix + QStringLiteral(".pdf");
    const QString part = shadow_ + u'/' + runJob_ + QStringLiteral(".pdf");
    const QString source = partSource_;
    QFile text(source);
    const int lines = text.open(QIODevice::ReadOnly) ? int(text.readAll().count('\n')) + 1 : 0;
    QThread* const home = thread();
    QThreadPool::globalInstance()->start([this, alive = QPointer<LivePreview>(this), home, full,
                                          part, base, source, lines, data = fullData_]() mutable {
        QString error;
        if (!data)
            data = SyncTeXData::Open(full, &error);
        const auto partData = data ? SyncTeXData::Open(part, &error) : nullptr;
        const auto old = data ? data->PagesOf(source, lines) : std::nullopt;
        const auto now = partData ? partData->PagesOf(source, lines) : std::nullopt;
        bool ok = false;
        if (old && now) {
            QProcess count;
            count.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), full});
            count.waitForFinished(10000);
            const int pages = count.readAllStandardOutput().trimmed().toInt();
            QStringList arguments{QStringLiteral("--empty"), QStringLiteral("--pages")};
            if (old->first > 1)
                arguments << full << QStringLiteral("1-%1").arg(old->first - 1);
            arguments << part << QStringLiteral("%1-%2").arg(now->first).arg(now->second);
            if (old->second < pages)
                arguments << full << QStringLiteral("%1-z").arg(old->second + 1);
            const QString shown = base + QStringLiteral(".pdf");
            arguments << QStringLiteral("--") << shown + QStringLiteral(".part");
            QProcess qpdf;
            qpdf.start(QStringLiteral("qpdf"), arguments);
            ok = pages > 0 && qpdf.waitForFinished(30000) &&
                 qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
            SyncTeXData::Splice splice;
            splice.full = full;
            splice.part = part;
            splice.fullFirst = old->first;
            splice.fullLast = old->second;
            splice.partFirst = now->first;
            splice.partLast = now->second;
            ok = ok && SyncTeXData::WriteSplice(shown, splice);
            if (ok) {
                QFile::remove(base + QStringLiteral(".synctex"));
                QFile::remove(shown);
                ok = QFile::rename(shown + QStringLiteral(".part"), shown);
            }
        }
        std::shared_ptr<SyncTeXData> kept(std::move(data));
        QMetaObject::invokeMethod(
            home,
            [alive, ok, kept] {
                if (!alive)
                    return;
                alive->splicing_ = false;
                alive->fullData_ = kept;
                if (!ok)
                    alive->changed_.insert(QString()); // the next run is a whole one
                alive->ended(ok);
            },
            Qt::QueuedConnection);
    });
}

void LivePreview::ended(bool good) {
    if (good)
        pause_->setInterval(runClock_.elapsed() <= QuickRunMs ? ShortPauseMs : PauseMs);
    // The next run of a chapter alone starts now, up to its body.
    if (on_)
        if (const auto plan = warmPlan(); plan && !warm_->Ready(*plan))
            warm_->Start(*plan);
    if (good && on_) {
        pane_.SetSourceFolders(shadow_, mainFolder_);
        const Document* current = documents_.Current();
        const bool moved = movesAtKey_ && pane_.View()->ReaderMoves() != *movesAtKey_;
        if (!current || moved ||
            !ShowPlace(*current, current->Editor()->CaretY(), current->Editor()->CaretX()))
            pane_.Show(livePdf(), QString(), 0, 0);
    }
    emit RunEnded(good);
    if (stale_)
        pause_->start();
}
