/*
 * Shows a PDF in a dock with zoom buttons, a page label and a status line, reloads it when the
 * file changes on disk, and links places in it to source lines through SyncTeX data. Show() sets
 * file_, loads it through load() and may then mark a source line. The watcher's signals start a
 * one-shot timer, and its end runs changedOnDisk(), which loads the file once its stamp has
 * settled. load() drops the SyncTeX data, and syncTeX() opens it again when it is next needed.
 */
#include "PdfPane.h"

#include "PdfPages.h"
#include "PdfView.h"
#include "SyncTeXData.h"

#include <QAction>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

PdfPane::PdfPane(QWidget* parent)
    : QDockWidget(QStringLiteral("PDF"), parent), pages_(std::make_unique<PdfPages>()),
      watcher_(new QFileSystemWatcher(this)), still_(new QTimer(this)) {
    setObjectName(QStringLiteral("PdfPane"));
    auto* body = new QWidget(this);
    view_ = new PdfView(*pages_, body);
    page_ = new QLabel(body);
    page_->setObjectName(QStringLiteral("page"));
    status_ = new QLabel(body);
    status_->setObjectName(QStringLiteral("status"));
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
    QToolButton* dark =
        button(QStringLiteral("dark"), QStringLiteral("◐"), QStringLiteral("Dark pages"));
    dark->setCheckable(true);
    connect(fitWidth, &QToolButton::clicked, this, [this] { view_->SetFit(PdfView::Fit::Width); });
    connect(fitPage, &QToolButton::clicked, this, [this] { view_->SetFit(PdfView::Fit::Page); });
    // The steps are ratios, so one click on each button asks for the old zoom again: 1.0 to 1.2,
    // then 1.2 / 1.2 = 1.0.
    connect(zoomIn, &QToolButton::clicked, this, [this] { view_->SetZoom(view_->Zoom() * 1.2); });
    connect(zoomOut, &QToolButton::clicked, this, [this] { view_->SetZoom(view_->Zoom() / 1.2); });
    connect(dark, &QToolButton::toggled, view_, &PdfView::SetDarkMode);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 0, 4, 0);
    for (QToolButton* b : {fitWidth, fitPage, zoomOut, zoomIn, dark})
        bar->addWidget(b);
    bar->addStretch(1);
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
    connect(view_, &PdfView::InverseSearch, this, [this](int page, QPointF point) {
        SyncTeXData* data = syncTeX();
        if (!data)
            return;
        // The view counts pages from 0 and the SyncTeX data from 1; Show() takes the 1 off again
        // on the way back.
        const auto place = data->Inverse(page + 1, point);
        if (!place) {
            say(QStringLiteral("No source line was found for that place."));
            return;
        }
        say({});
        QString file = place->file;
        // The slash in the test keeps a sibling such as /tmp/copy2 from passing for /tmp/copy.
        // mid() leaves that slash in place, so with /home/doc as the real folder /tmp/copy/a.tex
        // becomes /home/doc/a.tex.
        if (!copyFolder_.isEmpty() && file.startsWith(copyFolder_ + u'/'))
            file = realFolder_ + file.mid(copyFolder_.size());
        emit InverseSearch(file, place->line);
    });
    // Starting a running timer begins its wait anew, so a burst of change signals ends in one look
    // at the file, StillMs after the last of them.
    still_->setSingleShot(true);
    still_->setInterval(StillMs);
    connect(still_, &QTimer::timeout, this, &PdfPane::changedOnDisk);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { still_->start(); });
    // A build replaces the file: its folder tells.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // The folder's signal comes for other files in it too, such as logs; only a stamp that
        // differs from the loaded one matters.
        if (!file_.isEmpty() && FileStamp::Of(file_) != pages_->Stamp())
            still_->start();
    });
}

PdfPane::~PdfPane() = default;

void PdfPane::say(const QString& message) {
    message_ = message;
    status_->setText(message);
    status_->setVisible(!message.isEmpty());
}

void PdfPane::showPlace() {
    if (!pages_->IsLoaded()) {
        page_->clear();
        return;
    }
    // The zoom is scaled by 72 / dpi for display: at 96 dpi a zoom of 1.5 gives 1.5 * 100 * 72 /
    // 96 = 112.5, shown as 113%.
    page_->setText(QStringLiteral("%1 / %2   %3%")
                       .arg(view_->CurrentPage() + 1)
                       .arg(pages_->Count())
                       .arg(std::lround(view_->Zoom() * 100 * 72 / logicalDpiX())));
}

bool PdfPane::load(int settleMs) {
    const bool first = !pages_->IsLoaded() || pages_->File() != file_;
    // The place has to be read before Load() changes the pages under the view. A first or
    // different file starts at the default place instead.
    const PdfView::Place place = first ? PdfView::Place{} : view_->CurrentPlace();
    QString error;
    if (!pages_->Load(file_, settleMs, &error)) {
        say(error);
        return false;
    }
    syncTeX_.reset();
    lastSeen_ = pages_->Stamp();
    say({});
    view_->Reloaded(place);
    return true;
}

void PdfPane::Show(const QString& pdf, const QString& source, int line, int column) {
    show();
    raise();
    const QString file = QFileInfo(pdf).absoluteFilePath();
    if (file != file_) {
        // Qt prints a warning when removePaths() gets an empty list, hence the checks.
        if (!watcher_->files().isEmpty())
            watcher_->removePaths(watcher_->files());
        if (!watcher_->directories().isEmpty())
            watcher_->removePaths(watcher_->directories());
        file_ = file;
        // The folder is watched even while the PDF does not exist, so that the build that creates
        // it is noticed.
        watcher_->addPath(QFileInfo(file).absolutePath());
        if (QFileInfo::exists(file))
            watcher_->addPath(file);
        if (!load(0))
            return;
    } else if (!pages_->IsLoaded() || FileStamp::Of(file_) != pages_->Stamp()) {
        // A build of ours has just ended: the file is whole.
        if (!load(0) && !pages_->IsLoaded())
            return;
    }
    // A line of 0 or less asks for the pane alone, with nothing to mark.
    if (line <= 0)
        return;
    SyncTeXData* data = syncTeX();
    if (!data)
        return;
    const QList<SyncTeXData::Box> boxes = data->Forward(source, line, column);
    if (boxes.isEmpty()) {
        say(QStringLiteral("Line %1 of %2 is not in the PDF.")
                .arg(line)
                .arg(QFileInfo(source).fileName()));
        return;
    }
    // A line can give several boxes; the first one is marked.
    view_->Mark(boxes.first().page - 1, boxes.first().rect);
}

void PdfPane::SetSourceFolders(const QString& copy, const QString& real) {
    copyFolder_ = copy;
    realFolder_ = real;
}

void PdfPane::Reload() {
    if (!file_.isEmpty())
        load(0);
}

void PdfPane::changedOnDisk() {
    if (file_.isEmpty())
        return;
    // The watcher drops a file that was deleted or replaced, so the new file under the same name
    // has to be added again.
    if (!watcher_->files().contains(file_) && QFileInfo::exists(file_))
        watcher_->addPath(file_);
    const FileStamp now = FileStamp::Of(file_);
    if (!now.exists || now == pages_->Stamp())
        return;
    // Still writing: look again in a moment.
    if (now != lastSeen_) {
        // A new stamp must be met at two looks in a row before the file is loaded: with stamps A,
        // B, B the first two looks restart the timer and the third loads.
        lastSeen_ = now;
        still_->start();
        return;
    }
    load(0);
}

// Opens the data on first use and again when the stamp of the .synctex.gz file, or else of the
// .synctex file, has changed. Only the last suffix of the PDF's name is cut, so paper.v2.pdf goes
// with paper.v2.synctex.gz. Returns null after showing the error, and the next call then tries
// again. The pane keeps ownership, so callers must not hold the pointer across a load.
SyncTeXData* PdfPane::syncTeX() {
    const QFileInfo pdf(file_);
    const QString base = pdf.absolutePath() + u'/' + pdf.completeBaseName();
    FileStamp stamp = FileStamp::Of(base + QStringLiteral(".synctex.gz"));
    if (!stamp.exists)
        stamp = FileStamp::Of(base + QStringLiteral(".synctex"));
    if (syncTeX_ && stamp == syncTeXStamp_)
        return syncTeX_.get();
    QString error;
    syncTeX_ = SyncTeXData::Open(file_, &error);
    syncTeXStamp_ = stamp;
    if (!syncTeX_)
        say(error);
    return syncTeX_.get();
}
