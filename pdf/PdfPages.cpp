#include "PdfPages.h"

#include <QBuffer>
#include <QMutexLocker>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QThreadPool>

PdfPages::PdfPages(QObject* parent) : QObject(parent), worker_(std::make_unique<QThreadPool>()) {
    // One page at a time: the renderer is not made for several at once.
    worker_->setMaxThreadCount(1);
}

PdfPages::~PdfPages() {
    worker_->clear();
    worker_->waitForDone();
}

bool PdfPages::Load(const QString& file, int settleMs, QString* error) {
    const SettledRead read = ReadFileSettled(file, settleMs);
    if (!read.ok) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(file, read.error);
        return false;
    }
    // Deleted on the window's thread, whichever thread lets go of it last.
    std::shared_ptr<QPdfDocument> document(new QPdfDocument,
                                           [](QPdfDocument* d) { d->deleteLater(); });
    auto* buffer = new QBuffer(document.get());
    buffer->setData(read.bytes);
    buffer->open(QIODevice::ReadOnly);
    document->load(buffer);
    if (document->status() != QPdfDocument::Status::Ready || document->pageCount() <= 0) {
        if (error)
            *error =
                QStringLiteral("%1 is no complete PDF (it may still be being written).").arg(file);
        return false;
    }
    QList<QSizeF> sizes;
    for (int page = 0; page < document->pageCount(); ++page)
        sizes.append(document->pagePointSize(page));
    {
        const QMutexLocker lock(&mutex_);
        queued_.clear();
    }
    document_ = std::move(document);
    file_ = file;
    stamp_ = read.stamp;
    sizes_ = std::move(sizes);
    ++generation_;
    return true;
}

QString PdfPages::Text(int page, const QRectF& rect) const {
    if (!document_)
        return {};
    return document_->getSelection(page, rect.topLeft(), rect.bottomRight()).text();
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
        if (queued_.contains(page))
            return;
        queued_.insert(page);
    }
    worker_->start([this, document = document_, page, size, generation = generation_] {
        const auto done = [&] {
            const QMutexLocker lock(&mutex_);
            queued_.remove(page);
        };
        if (!wanted(page)) {
            done();
            return;
        }
        QPdfDocumentRenderOptions options;
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        const QImage image = document->render(page, size, options);
        done();
        QMetaObject::invokeMethod(
            this, [this, page, generation, image] { emit Rendered(page, generation, image); },
            Qt::QueuedConnection);
    });
}
