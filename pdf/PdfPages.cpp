/*
 * Takes a PDF from disk to page images across three threads. Load reads and parses the file on
 * loader_, then queues apply on this object's thread, which swaps in the document, its link
 * reader, its page sizes and a new generation together. Request puts a render on worker_, and the
 * image comes back by the same kind of queued call. What the render thread shares with this
 * object's thread (wanted_, queued_, linksRead_) is guarded by mutex_.
 */
#include "PdfPages.h"

#include "PageColours.h"
#include "SettledRead.h"

#include <QBuffer>
#include <QMutexLocker>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QThread>
#include <QThreadPool>

// What one load hands from the loader thread to apply. A null document means failure, and error
// then says why.
struct PdfPages::Read {
    QString file;
    QString error;
    FileStamp stamp;
    std::shared_ptr<QPdfDocument> document;
    std::shared_ptr<PdfLinkReader> linkReader;
    QList<QSizeF> sizes;
};

PdfPages::PdfPages(QObject* parent)
    : QObject(parent), loader_(std::make_unique<QThreadPool>()),
      worker_(std::make_unique<QThreadPool>()) {
    // One page at a time: the renderer is not made for several at once.
    worker_->setMaxThreadCount(1);
    // One read at a time, so that older loads wait in the queue, where a newer Load can still drop
    // them.
    loader_->setMaxThreadCount(1);
}

// The tasks use this object through their captured pointer, so both pools are emptied and waited
// for before any member goes. A read or render already running is waited out.
PdfPages::~PdfPages() {
    loader_->clear();
    loader_->waitForDone();
    worker_->clear();
    worker_->waitForDone();
}

void PdfPages::Load(const QString& file) {
    const quint64 request = ++lastRequest_;
    loading_ = request;
    // Only the newest asked for is read; older ones not begun are dropped.
    loader_->clear();
    // Taken here, because inside the task the current thread is the loader's.
    QThread* const home = thread();
    loader_->start([this, file, request, home] {
        auto read = std::make_shared<Read>();
        read->file = file;
        const SettledRead bytes = ReadFileSettled(file, 0, MaxBytes);
        if (!bytes.ok) {
            read->error = bytes.tooLarge
                              ? QStringLiteral("%1 is not shown: it is larger than %2 MB, the "
                                               "most the pane reads.")
                                    .arg(file)
                                    .arg(MaxBytes / (1024 * 1024))
                              : QStringLiteral("%1 cannot be read: %2").arg(file, bytes.error);
        } else {
            // Made and parsed here, then handed to the window's thread, where it is
            // used and deleted.
            std::shared_ptr<QPdfDocument> document(new QPdfDocument, [](QPdfDocument* d) {
                // A running render holds a reference too, so the last one may go on the render
                // thread. The document must be deleted on the thread it lives on; elsewhere the
                // deletion is left to that thread's event loop.
                if (d->thread() == QThread::currentThread())
                    delete d;
                else
                    d->deleteLater();
            });
            // As a child of the document the buffer lives as long as it does and changes threads
            // with it. The document reads from it after load as well.
            auto* buffer = new QBuffer(document.get());
            buffer->setData(bytes.bytes);
            buffer->open(QIODevice::ReadOnly);
            document->load(buffer);
            if (document->status() != QPdfDocument::Status::Ready || document->pageCount() <= 0) {
                read->error =
                    QStringLiteral("%1 is no complete PDF (it may still be being written).")
                        .arg(file);
            } else {
                for (int page = 0; page < document->pageCount(); ++page)
                    read->sizes.append(document->pagePointSize(page));
                // Only the thread an object lives on may move it away, so this happens here, after
                // the last use on the loader.
                document->moveToThread(home);
                read->document = std::move(document);
                // Opened from the same bytes, so links and pages belong to one state of the file.
                // It may be null; pages are then rendered without links.
                read->linkReader = PdfLinkReader::Open(bytes.bytes);
                read->stamp = bytes.stamp;
            }
        }
        QMetaObject::invokeMethod(
            this, [this, request, read] { apply(request, read); }, Qt::QueuedConnection);
    });
}

void PdfPages::apply(quint64 request, const std::shared_ptr<Read>& read) {
    // After two quick loads, 1 and 2, the result of 1 finds lastRequest_ at 2 and is dropped,
    // while loading_ still tells of 2.
    if (request != lastRequest_)
        return; // a later load is under way
    loading_ = 0;
    if (!read->document) {
        emit Loaded(false, read->error);
        return;
    }
    {
        // Entries of the old document would otherwise make Request refuse the same page and size
        // of the new one.
        const QMutexLocker lock(&mutex_);
        queued_.clear();
        linksRead_.clear();
    }
    document_ = std::move(read->document);
    linkReader_ = std::move(read->linkReader);
    links_.clear();
    file_ = read->file;
    stamp_ = read->stamp;
    sizes_ = std::move(read->sizes);
    ++generation_;
    emit Loaded(true, QString());
}

QString PdfPages::Text(int page, const QRectF& rect) const {
    if (!document_)
        return {};
    // The characters whose boxes stand in the rectangle, in reading order; a line
    // break where the page's text has one between them.
    const int count = int(document_->getAllText(page).text().size());
    QString text;
    for (int index = 0; index < count; ++index) {
        const QPdfSelection one = document_->getSelectionAtIndex(page, index, 1);
        const QString character = one.text();
        if (character.isEmpty())
            continue;
        const QRectF box = one.boundingRectangle();
        // The centre decides, so a character cut by the edge counts when its middle is inside.
        // Whitespace failing this test still separates what was taken: a run of blanks adds one,
        // and none is added before the first character.
        if (!box.isEmpty() && rect.contains(box.center()))
            text += character;
        else if (character.front().isSpace() && !text.isEmpty() && !text.endsWith(u'\n'))
            text += character.contains(u'\n') || character.contains(u'\r') ? QStringLiteral("\n")
                    : text.endsWith(u' ')                                  ? QString()
                                                                           : QStringLiteral(" ");
    }
    // Whitespace beyond the rectangle may have been added after the last character taken.
    return text.trimmed();
}

void PdfPages::SetWanted(const QSet<int>& pages) {
    const QMutexLocker lock(&mutex_);
    wanted_ = pages;
}

bool PdfPages::wanted(int page) const {
    const QMutexLocker lock(&mutex_);
    return wanted_.contains(page);
}

void PdfPages::Request(int page, QSize size) {
    if (!document_ || page < 0 || page >= Count() || size.isEmpty())
        return;
    {
        const QMutexLocker lock(&mutex_);
        if (queued_.contains({page, size}))
            return;
        queued_.insert({page, size});
    }
    // The task holds its own references to the document and link reader, so a load finishing
    // meanwhile cannot take them away.
    worker_->start(
        [this, document = document_, links = linkReader_, page, size, generation = generation_] {
            const auto done = [&] {
                const QMutexLocker lock(&mutex_);
                queued_.remove({page, size});
            };
            // Checked when the task begins, as the view may have moved on since. The entry is
            // removed so that the page can be asked for again.
            if (!wanted(page)) {
                done();
                return;
            }
            // The page's links with its first image: there when the page is seen.
            std::optional<QList<PdfLink>> pageLinks;
            if (links) {
                bool read = false;
                {
                    const QMutexLocker lock(&mutex_);
                    read = linksRead_.contains({generation, page});
                    linksRead_.insert({generation, page});
                }
                if (!read)
                    pageLinks = links->Links(page);
            }
            QPdfDocumentRenderOptions options;
            options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
            const QImage image = PageColours::OnPaper(document->render(page, size, options));
            done();
            QMetaObject::invokeMethod(
                this,
                [this, page, generation, image, pageLinks] {
                    // Links of an older document are dropped, but its image is still sent, with
                    // the generation that tells it apart.
                    if (pageLinks && generation == generation_)
                        links_.insert(page, *pageLinks);
                    emit Rendered(page, generation, image);
                },
                Qt::QueuedConnection);
        });
}
