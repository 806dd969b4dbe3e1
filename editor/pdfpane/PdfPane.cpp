/*
 * Keeps a PDF view, its SyncTeX data and the file on disk in step, though each changes at its own
 * time. Show sets file_, the PDF wanted, and perhaps a waiting forward search; load starts reading
 * the pages and, when needed, the SyncTeX data. Whichever read ends last lets forwardPending mark
 * the place, as it goes on only when both belong to file_. Changes seen by the watcher go through
 * the still_ timer to changedOnDisk, which loads again. The parser thread works on copies and
 * hands its result back by a queued call, so the members are changed on the window's thread.
 */
#include "PdfPane.h"

#include "IniFile.h"
#include "PdfPages.h"
#include "PdfView.h"
#include "Settings.h"
#include "SyncTeXData.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

PdfPane::PdfPane(QWidget* parent)
    : QDockWidget(QStringLiteral("PDF"), parent), pages_(std::make_unique<PdfPages>()),
      parser_(std::make_unique<QThreadPool>()), watcher_(new QFileSystemWatcher(this)),
      still_(new QTimer(this)) {
    setObjectName(QStringLiteral("PdfPane"));
    auto* body = new QWidget(this);
    view_ = new PdfView(*pages_, body);
    pageNumber_ = new QLineEdit(body);
    pageNumber_->setObjectName(QStringLiteral("pageNumber"));
    pageNumber_->setToolTip(QStringLiteral("Go to page"));
    pageNumber_->setFixedWidth(pageNumber_->fontMetrics().horizontalAdvance(u'0') * 5 + 12);
    pageNumber_->setAlignment(Qt::AlignRight);
    pageNumber_->setValidator(new QIntValidator(1, 99999, pageNumber_));
    connect(pageNumber_, &QLineEdit::returnPressed, this, [this] {
        // Readers count pages from 1 and the view from 0: 12 typed in goes to place.page 11. The
        // validator knows nothing of the PDF's length, so the number is checked against Count
        // here.
        const int page = pageNumber_->text().toInt();
        if (pages_->IsLoaded() && page >= 1 && page <= pages_->Count()) {
            PdfView::Place place;
            place.page = page - 1;
            view_->GoTo(place);
        }
        showPlace();
        view_->setFocus();
    });
    page_ = new QLabel(body);
    page_->setObjectName(QStringLiteral("page"));
    status_ = new QLabel(body);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextFormat(Qt::PlainText); // it quotes what PDFs say
    status_->setWordWrap(true);
    const auto button = [&](const QString& name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(body);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        return b;
    };
    QToolButton* fitWidth = button(QStringLiteral("fitWidth"), QStringLiteral("↔"),
                                   QStringLiteral("Fit width (Ctrl+0)"));
    QToolButton* fitPage =
        button(QStringLiteral("fitPage"), QStringLiteral("▯"), QStringLiteral("Fit page"));
    QToolButton* zoomOut =
        button(QStringLiteral("zoomOut"), QStringLiteral("−"), QStringLiteral("Zoom out (Ctrl+-)"));
    QToolButton* zoomIn =
        button(QStringLiteral("zoomIn"), QStringLiteral("+"), QStringLiteral("Zoom in (Ctrl++)"));
    dark_ = button(QStringLiteral("dark"), QStringLiteral("◐"), QStringLiteral("Dark pages"));
    dark_->setCheckable(true);
    connect(fitWidth, &QToolButton::clicked, this, [this] { view_->SetFit(PdfView::Fit::Width); });
    connect(fitPage, &QToolButton::clicked, this, [this] { view_->SetFit(PdfView::Fit::Page); });
    connect(zoomIn, &QToolButton::clicked, this, [this] { view_->SetZoom(view_->Zoom() * 1.2); });
    connect(zoomOut, &QToolButton::clicked, this, [this] { view_->SetZoom(view_->Zoom() / 1.2); });
    // Bound to toggled, not clicked, so that setChecked in ReadChoices reaches the view too.
    connect(dark_, &QToolButton::toggled, view_, &PdfView::SetDarkMode);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 0, 4, 0);
    for (QToolButton* b : {fitWidth, fitPage, zoomOut, zoomIn, dark_})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(pageNumber_);
    bar->addWidget(page_);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    layout->addWidget(status_);
    setWidget(body);
    status_->hide();

    connect(view_, &PdfView::PlaceChanged, this, &PdfPane::showPlace);
    connect(view_, &PdfView::OpenLink, this, &PdfPane::openLink);
    connect(pages_.get(), &PdfPages::Loaded, this, &PdfPane::loaded);
    connect(view_, &PdfView::InverseSearch, this, [this](int page, QPointF point) {
        // The data must belong to the PDF whose pages were clicked, which can differ from file_
        // while another one loads. A finished read that failed for this PDF gives its error;
        // otherwise the reader is asked to wait, and a read is started if none is running.
        if (syncTeXFor_ != pages_->File() || !syncTeX_) {
            if (!readingSyncTeX_ && !syncTeXError_.isEmpty() && syncTeXFor_ == pages_->File()) {
                say(syncTeXError_);
                return;
            }
            say(QStringLiteral("The SyncTeX data is still being read: try again in a moment."));
            if (!readingSyncTeX_)
                readSyncTeX();
            return;
        }
        // The view counts pages from 0, the SyncTeX data from 1.
        const auto place = syncTeX_->Inverse(page + 1, point);
        if (!place) {
            say(QStringLiteral("No source line was found for that place."));
            return;
        }
        say({});
        QString file = place->file;
        // The slash keeps a sibling folder from matching: with copy /tmp/live, /tmp/live2/a.tex
        // stays as it is. For /tmp/live/ch/a.tex the first 9 characters are replaced by
        // realFolder_, and /ch/a.tex is kept.
        if (!copyFolder_.isEmpty() && file.startsWith(copyFolder_ + u'/'))
            file = realFolder_ + file.mid(copyFolder_.size());
        emit InverseSearch(file, place->line);
    });
    still_->setSingleShot(true);
    still_->setInterval(StillMs);
    connect(still_, &QTimer::timeout, this, &PdfPane::changedOnDisk);
    // Each change seen restarts the wait; the file as it was then is what must not
    // have changed by its end.
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        lastSeen_ = FileStamp::Of(file_);
        still_->start();
    });
    // A build replaces the file: its folder tells.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (file_.isEmpty())
            return;
        // The folder signals for other files as well, such as a build's logs, so only a stamp
        // unlike that of the loaded pages starts the wait.
        const FileStamp now = FileStamp::Of(file_);
        if (now != pages_->Stamp()) {
            lastSeen_ = now;
            still_->start();
        }
    });
}

PdfPane::~PdfPane() {
    // Reads not yet begun are dropped, and the running one is waited for, since its job still uses
    // this to post the result.
    parser_->clear();
    parser_->waitForDone();
}

void PdfPane::say(const QString& message) {
    message_ = message;
    status_->setText(message);
    status_->setVisible(!message.isEmpty());
}

void PdfPane::showPlace() {
    if (!pages_->IsLoaded()) {
        page_->clear();
        pageNumber_->clear();
        return;
    }
    // A number being typed must not be overwritten when the view scrolls or zooms.
    if (!pageNumber_->hasFocus())
        pageNumber_->setText(QString::number(view_->CurrentPage() + 1));
    // The zoom is in pixels per point, of which an inch has 72. At 96 dots per inch a zoom of 2
    // shows as 2 * 100 * 72 / 96 = 150%.
    page_->setText(QStringLiteral("/ %1   %2%")
                       .arg(pages_->Count())
                       .arg(std::lround(view_->Zoom() * 100 * 72 / logicalDpiX())));
}

void PdfPane::ReadChoices(const Settings& settings) {
    using namespace SettingKeys;
    dark_->setChecked(settings.Switch(PdfDark));
    const IniFile ini = settings.Ini();
    const auto fit =
        PdfView::Fit(ini.ReadInteger(PdfFit.Section(), PdfFit.Name(), int(PdfView::Fit::Width)));
    const double zoom = settings.Text(PdfZoom).toDouble();
    // The kept zoom counts only without a fit and above 0; text that is no number reads as 0.
    // Every other case but Fit::Page falls back to the page width, unknown fit numbers included.
    if (fit == PdfView::Fit::None && zoom > 0)
        view_->SetZoom(zoom);
    else
        view_->SetFit(fit == PdfView::Fit::Page ? fit : PdfView::Fit::Width);
}

// A pane that is not visible is kept with width 0. The zoom is written even when a fit is on, but
// ReadChoices then passes it over.
void PdfPane::KeepChoices(const Settings& settings) const {
    using namespace SettingKeys;
    // Of one section: written at once.
    settings.ForWriting().WriteStrings(
        PdfDark.Section(),
        {{PdfDark.Name(), dark_->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
         {PdfFit.Name(), QString::number(int(view_->CurrentFit()))},
         {PdfZoom.Name(), QString::number(view_->Zoom())},
         {PdfWidth.Name(), QString::number(isVisible() ? width() : 0)}});
}

int PdfPane::KeptWidth(const Settings& settings) {
    return settings.Number(SettingKeys::PdfWidth);
}

bool PdfPane::Busy() const {
    return pages_->Loading() || readingSyncTeX_ || pending_.has_value();
}

void PdfPane::load() {
    pages_->Load(file_);
    // The SyncTeX data is read beside the pages, not after them.
    if (!readingSyncTeX_ && (!syncTeXCurrent() || !syncTeXError_.isEmpty()))
        readSyncTeX();
}

void PdfPane::loaded(bool ok, const QString& error) {
    if (!ok) {
        say(error);
        // A forward search waits for this file's pages; the old ones are another's.
        if (pages_->File() != file_)
            pending_.reset();
        else
            forwardPending();
        return;
    }
    const bool first = shown_ != pages_->File();
    // Taken before Reloaded gives the view its new pages. Another file starts at the default place
    // instead.
    const PdfView::Place place = first ? PdfView::Place{} : view_->CurrentPlace();
    shown_ = pages_->File();
    say({});
    view_->Reloaded(place);
    // Read again if the build rewrote it while it was read.
    if (!readingSyncTeX_ && !syncTeXCurrent())
        readSyncTeX();
    forwardPending();
}

void PdfPane::Show(const QString& pdf, const QString& source, int line, int column) {
    show();
    raise();
    const QString file = QFileInfo(pdf).absoluteFilePath();
    // A new line replaces a search still waiting. Without a line, a waiting search is dropped only
    // when the PDF changes, since it was meant for the former one.
    if (line > 0)
        pending_ = Forward{source, line, column};
    else if (file != file_)
        pending_.reset();
    if (file != file_) {
        if (!watcher_->files().isEmpty())
            watcher_->removePaths(watcher_->files());
        if (!watcher_->directories().isEmpty())
            watcher_->removePaths(watcher_->directories());
        file_ = file;
        // The folder is watched even when the PDF does not exist yet, so that its first build is
        // noticed; a missing file itself cannot be watched.
        watcher_->addPath(QFileInfo(file).absolutePath());
        if (QFileInfo::exists(file))
            watcher_->addPath(file);
        load();
        return;
    }
    if (!pages_->IsLoaded() || FileStamp::Of(file_) != pages_->Stamp()) {
        // A build of ours has just ended: the file is whole.
        load();
        return;
    }
    // If the pages are still loading, loaded makes the search when they are there.
    if (!pages_->Loading())
        forwardPending();
}

FileStamp PdfPane::syncTeXStampNow() const {
    // A spliced PDF's data is described in a file of its own, written anew each time.
    if (const FileStamp splice = FileStamp::Of(SyncTeXData::SpliceFile(file_)); splice.exists)
        return splice;
    const QFileInfo pdf(file_);
    // Only the last suffix is cut: paper.v2.pdf leads to paper.v2.synctex.gz, and to
    // paper.v2.synctex when there is no packed file.
    const QString base = pdf.absolutePath() + u'/' + pdf.completeBaseName();
    const FileStamp packed = FileStamp::Of(base + QStringLiteral(".synctex.gz"));
    return packed.exists ? packed : FileStamp::Of(base + QStringLiteral(".synctex"));
}

bool PdfPane::syncTeXCurrent() const {
    // A failed read counts as current too while the stamp stays the same, so forwardPending
    // reports its error instead of reading again without end.
    return syncTeXFor_ == file_ && syncTeXStampNow() == syncTeXStamp_;
}

// Callers check readingSyncTeX_ first; it stays set until the queued answer below clears it.
void PdfPane::readSyncTeX() {
    readingSyncTeX_ = true;
    const quint64 request = ++syncTeXRequest_;
    const QString file = file_;
    // Taken before the file is read: if a build rewrites it meanwhile, the stamp no longer matches
    // and syncTeXCurrent asks for a new read.
    const FileStamp stamp = syncTeXStampNow();
    parser_->clear();
    parser_->start([this, request, file, stamp] {
        QString error;
        std::shared_ptr<SyncTeXData> data = SyncTeXData::Open(file, &error);
        QMetaObject::invokeMethod(
            this,
            [this, request, file, stamp, data, error] {
                if (request != syncTeXRequest_)
                    return; // a later read is under way
                readingSyncTeX_ = false;
                syncTeX_ = data;
                syncTeXFor_ = file;
                syncTeXStamp_ = stamp;
                syncTeXError_ = error;
                forwardPending();
            },
            Qt::QueuedConnection);
    });
}

// Called at the end of each read and safe to call too early: the search stays in pending_ until
// pages and data both fit file_.
void PdfPane::forwardPending() {
    if (!pending_ || !pages_->IsLoaded() || pages_->File() != file_)
        return;
    if (!syncTeXCurrent()) {
        // The end of this read calls forwardPending again, which then gets past this check.
        if (!readingSyncTeX_)
            readSyncTeX();
        return;
    }
    const Forward forward = *pending_;
    // Cleared before the outcome is known, so a search that fails is reported once and not
    // repeated at the next load.
    pending_.reset();
    if (!syncTeX_) {
        say(syncTeXError_);
        return;
    }
    const QList<SyncTeXData::Box> boxes =
        syncTeX_->Forward(forward.source, forward.line, forward.column);
    if (boxes.isEmpty()) {
        say(QStringLiteral("Line %1 of %2 is not in the PDF.")
                .arg(forward.line)
                .arg(QFileInfo(forward.source).fileName()));
        return;
    }
    // A line can have several boxes; the first is marked. Its page 3 is the view's page 2.
    view_->Mark(boxes.first().page - 1, boxes.first().rect);
}

// Both folders are given without a slash at the end, as InverseSearch adds one to compare. An
// empty copy turns the mapping off.
void PdfPane::SetSourceFolders(const QString& copy, const QString& real) {
    copyFolder_ = copy;
    realFolder_ = real;
}

// Loads even when the stamp is unchanged, unlike Show and changedOnDisk.
void PdfPane::Reload() {
    if (!file_.isEmpty())
        load();
}

void PdfPane::changedOnDisk() {
    if (file_.isEmpty())
        return;
    // The watcher lets go of a file that is removed or replaced, as builds often do, so the new
    // one has to be added again.
    if (!watcher_->files().contains(file_) && QFileInfo::exists(file_))
        watcher_->addPath(file_);
    const FileStamp now = FileStamp::Of(file_);
    // A PDF that is gone leaves the old pages on screen; its return changes the folder and starts
    // the wait anew.
    if (!now.exists || now == pages_->Stamp())
        return;
    // Still writing: look again in a moment.
    if (now != lastSeen_) {
        // If the file grew during the 300 ms, the new stamp becomes the one to compare with after
        // another 300 ms. It is loaded once two looks in a row agree.
        lastSeen_ = now;
        still_->start();
        return;
    }
    load();
}

void PdfPane::openLink(const PdfLink& link) {
    // Uses the folder of the loaded pages, not of file_, because the link was clicked on them.
    const QUrl target = link.Target(QFileInfo(pages_->File()).absolutePath());
    if (!target.isValid() || target.isEmpty()) {
        say(QStringLiteral("The link leads nowhere: %1")
                .arg(PdfLink::Readable(link.url + link.file, PdfLink::QuestionLength)));
        return;
    }
    if (PdfLink::OpensWithoutAsking(target)) {
        if (!QDesktopServices::openUrl(target))
            say(QStringLiteral("The desktop could not open %1.")
                    .arg(PdfLink::Readable(target.toDisplayString(), PdfLink::QuestionLength)));
        return;
    }
    auto* box = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Open link"),
        QStringLiteral("The PDF links to\n\n%1\n\nOpen it with the program the desktop has for it?")
            .arg(PdfLink::Readable(target.isLocalFile() ? target.toLocalFile()
                                                        : target.toDisplayString(),
                                   PdfLink::QuestionLength)),
        QMessageBox::Open | QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("openLinkBox"));
    box->setTextFormat(Qt::PlainText);
    // Enter pressed without reading the question opens nothing.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box is opened without blocking, so the answer comes after this method has returned. The
    // target is captured by value, as link may be gone by then.
    connect(box, &QMessageBox::finished, this, [this, target](int result) {
        if (result == QMessageBox::Open && !QDesktopServices::openUrl(target))
            say(QStringLiteral("The desktop could not open %1.")
                    .arg(PdfLink::Readable(target.toDisplayString(), PdfLink::QuestionLength)));
    });
    box->open();
}
