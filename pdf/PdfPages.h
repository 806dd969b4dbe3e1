#pragma once

#include "FileStamp.h"
#include "PdfLinks.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QSizeF>

#include <memory>

class QPdfDocument;
class QThreadPool;

// A PDF's pages as the pane shows them: the file read whole and parsed on a thread of
// its own (the shown document keeps its own copy, so a rewrite of the file cannot reach
// it), its page sizes, its text, and page images rendered on another thread, the pages
// still wanted first, each page's links read there with its first image. Only a regular file of at most MaxBytes is read: a FIFO, a
// device or a file without end put in the PDF's place is refused without waiting.
class PdfPages : public QObject {
    Q_OBJECT
public:
    explicit PdfPages(QObject* parent = nullptr);
    ~PdfPages() override;

    static constexpr qint64 MaxBytes = qint64(512) * 1024 * 1024;

    // Starts reading file; Loaded tells how it went. A later Load supersedes one under
    // way. On failure the document shown so far stays.
    void Load(const QString& file);
    bool Loading() const { return loading_ != 0; }
    bool IsLoaded() const { return bool(document_); }
    const QString& File() const { return file_; }
    // The file as it was when read.
    const FileStamp& Stamp() const { return stamp_; }
    // Goes up with every load: images of an older one are no longer exact.
    quint64 Generation() const { return generation_; }

    int Count() const { return int(sizes_.size()); }
    // In points; pages count from 0.
    QSizeF PageSize(int page) const { return sizes_.value(page); }

    // The text within rect (points) of page.
    QString Text(int page, const QRectF& rect) const;

    // The links of page, once an image of it was rendered (before, none).
    QList<PdfLink> Links(int page) const { return links_.value(page); }

    // Asks for page at size (pixels); Rendered brings it. Pages no longer wanted when
    // the worker comes to them are skipped.
    void Request(int page, QSize size);
    void SetWanted(const QSet<int>& pages);

signals:
    void Rendered(int page, quint64 generation, const QImage& image);
    // The last Load asked for ended: the file is shown (ok), or error says why not.
    void Loaded(bool ok, const QString& error);

private:
    struct Read;
    void apply(quint64 request, const std::shared_ptr<Read>& read);
    bool wanted(int page) const;

    std::unique_ptr<QThreadPool> loader_;
    quint64 lastRequest_ = 0;
    quint64 loading_ = 0; // the request under way, or 0

    std::shared_ptr<QPdfDocument> document_;
    std::shared_ptr<PdfLinkReader> linkReader_; // used on the render thread only
    QHash<int, QList<PdfLink>> links_;
    QString file_;
    FileStamp stamp_;
    quint64 generation_ = 0;
    QList<QSizeF> sizes_;
    std::unique_ptr<QThreadPool> worker_;
    mutable QMutex mutex_;
    QSet<int> wanted_;
    // Renders asked for and not yet done, by page and size: a page asked for at a new
    // zoom while it renders at the old one is rendered again.
    QSet<std::pair<int, QSize>> queued_;
    // Pages whose links the render thread has read, by generation.
    QSet<std::pair<quint64, int>> linksRead_;
};
